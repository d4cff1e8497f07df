#!/usr/bin/env python3
"""Writes the generated seed files of tests/fuzz/corpus/<target>/ (names starting "seed-").

Run it again after changing a target's input layout; hand-made regression files (names starting
"crash-" or "regress-") are left alone. Needs the openssl command for the encrypted blobs."""
import base64
import gzip
import json
import pathlib
import subprocess

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"

BADGE = {"badgeKey": "first-question", "name": "First question", "description": "Asked one",
         "tier": "Bronze", "iconName": "star", "pointsAwarded": 10, "leveledUp": True,
         "newLevel": 2, "newLevelTitle": "Resident"}
THREAD = {"threadId": 7, "title": "Dosing", "lastUpdated": "2026-03-01T10:20:30Z",
          "matchSnippet": None, "matchSource": "title"}
MESSAGE = {"messageId": 12, "responseId": "r-1", "role": 1, "type": 0, "text": "Hello **there**",
           "imageUrls": ["https://example.org/a.png"],
           "searchFunctionData": {"searchPhrase": "asthma", "filenameFilter": None},
           "feedbackType": -2, "progressPhases": [{"phase": "search", "payloadJson": "{\"n\":1}"}],
           "workflowAnswers": {"age": "42"}}
RESOURCE = {"resourceId": 3, "title": "Guide", "description": None, "coverImageUrl": "c.png",
            "category": "Guides", "order": 1, "isNew": True, "currentResourceVersionId": 9,
            "versionNumber": 2, "versionDate": "2025-12-31T23:59:59.123+01:00", "externalUrl": None}
BADGE_DEFINITION = {"badgeDefinitionId": 1, "badgeKey": "k", "name": "n", "description": "d",
                    "category": "c", "tier": "Gold", "tierOrder": 3, "iconName": "i",
                    "threshold": 5, "pointsAwarded": 50, "isHidden": False, "sortOrder": 2}

# The order is the table of json_transfer_objects.cpp: the first byte picks the entry.
JSON_ANSWERS = [
    {"userId": "u-1", "accessToken": "a.b.c", "refreshToken": "r"},
    MESSAGE,
    {"MessageId": 1, "Role": 2, "Text": "streamed", "ProgressPhases": None},
    [MESSAGE, None, {"role": 0, "text": "question"}],
    {"items": [THREAD, {"threadId": "8", "title": "x", "lastUpdated": "0001-01-01T00:00:00"}],
     "hasMore": True},
    [THREAD],
    {"success": True, "text": "words", "language": "en", "duration": 1.5, "errorMessage": None,
     "newBadges": [BADGE]},
    {"mode": "shorter", "text": "short", "cached": False},
    {"figureId": 4, "callouts": [{"xPct": 0.25, "yPct": 1e2, "label": "A", "explanation": "e"}],
     "cached": True},
    {"imageUrl": "https://x/i.png", "fileName": "i.png", "uploadedAt": "2026-01-02T03:04:05Z",
     "success": True, "errorMessage": None, "newBadges": None},
    [{"trendingTopicId": 1, "question": "What is new?"}],
    [RESOURCE],
    {"externalUrl": "https://example.org/doc"},
    {"agreementId": 2, "title": "Terms", "effectiveDate": "2026-01-01T00:00:00Z",
     "htmlContent": "<p>Terms</p>", "dateAgreed": None},
    {"announcementId": 5, "date": "2026-02-02T00:00:00-05:00", "title": "T", "content": "C"},
    {"totalPoints": 120, "currentLevel": 2, "levelTitle": "Resident", "pointsToNextLevel": 80,
     "currentLevelMinPoints": 100, "questionsThisWeek": 3, "questionsThisMonth": 9,
     "totalBadgesEarned": 4, "bronzeBadges": 1, "silverBadges": 1, "goldBadges": 1,
     "platinumBadges": 1, "percentileTier": 10},
    [dict(BADGE_DEFINITION, currentProgress=2, isEarned=True, dateEarned="2026-01-01T00:00:00Z")],
    [BADGE_DEFINITION],
    BADGE,
    {"matched": True, "genericName": "ibuprofen", "brandNames": ["A", "B"], "routes": ["ORAL"],
     "boxedWarning": None, "effectiveTime": "20240101", "error": None},
    {"success": True, "lastSeenUtc": "2026-01-01T12:00:00Z", "isActive": True},
    {"registered": True, "isActive": False, "isEnabled": True},
    [{"key": "zentra2026", "routeSlug": "contest", "navLabelResxKey": "Nav",
      "menuHideUtc": "2026-06-30T00:00:00Z"}],
    {"headline": "H", "intro": "I", "waysToUse": [{"icon": "i", "title": "t", "body": "b",
                                                   "sampleQuestions": ["q1", "q2"]}],
     "openChatCtaLabel": "Open", "thankYouHeadline": "Thanks", "thankYouBody": "Body"},
    {"contestKey": "zentra2026", "status": 1, "isEligible": True, "alreadyEntered": False,
     "newBadges": [BADGE]},
    {"hasEntered": True, "status": 2, "isEligible": True, "isOpen": False},
    {"updateAvailable": True, "latestVersion": "1.2.0", "currentVersion": "1.1.0",
     "downloadUrl": "https://x/d", "releaseNotes": "n", "isMandatory": False,
     "minSupportedVersion": "1.0.0"},
    {"accessToken": "a.b.c"},
    {"AccessToken": "a.b.c"},
    {"title": "T", "body": "B", "type": "badge", "deepLink": "velmora://chat/1",
     "badgeKey": None, "resourceId": "42", "data": {"k": "v"}},
]


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=")


def jwt(payload, header=None):
    header = header or {"alg": "HS256", "typ": "JWT"}
    return b".".join([b64url(json.dumps(header).encode()), b64url(json.dumps(payload).encode()),
                      b64url(b"signature")])


TOKENS = [
    jwt({"sub": "u-1", "email": "a@b.org", "exp": 1900000000, "roles": ["a", "b"],
         "gamification_enabled": True, "nested": {"x": [1, 2.5, None]}}),
    jwt({"exp": 1.7e9, "name": "Ünïcødé"}),
    jwt({"exp": "1700000000"}),
    jwt({"exp": 1e300}),
    jwt({}),
    b"a.b",
    b"e30.e30.",
]

KEYS = [bytes(range(16)), bytes(range(24)), bytes(range(32))]


def encrypt(key_index, plain, iv=bytes(16)):
    key = KEYS[key_index]
    cipher = {16: "aes-128-cbc", 24: "aes-192-cbc", 32: "aes-256-cbc"}[len(key)]
    out = subprocess.run(["openssl", "enc", "-" + cipher, "-K", key.hex(), "-iv", iv.hex()],
                         input=plain, capture_output=True, check=True).stdout
    return bytes([key_index]) + iv + out


# The offline cache writes with this content key (base64 of the bytes 0..31).
CACHE_KEY = bytes(range(32))


def cache_file(plain, iv=bytes(range(16))):
    out = subprocess.run(["openssl", "enc", "-aes-256-cbc", "-K", CACHE_KEY.hex(), "-iv", iv.hex()],
                         input=plain, capture_output=True, check=True).stdout
    return iv + out


def json_bytes(value):
    return json.dumps(value, ensure_ascii=False).encode()


def stream_item(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode()


def event_item(event):
    return stream_item({"Type": 1, "Text": json.dumps(event)})


def event(handler, args):
    return json_bytes({"k": "event", "h": handler, "a": args})


def tar_file(name, content):
    """One regular file in a ustar archive, then the archive's end."""
    import io
    import tarfile
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.USTAR_FORMAT) as archive:
        info = tarfile.TarInfo(name)
        info.size = len(content)
        archive.addfile(info, io.BytesIO(content))
    return out.getvalue()


def ar_member(name, content):
    header = f"{name:<16}{0:<12}{0:<6}{0:<6}{'100644':<8}{len(content):<10}`\n".encode()
    return header + content + (b"\n" if len(content) % 2 else b"")


def deb(control, gzipped=True, before_control=b""):
    """A Debian package whose control file is `control` (data.tar.gz is empty)."""
    archive = tar_file("./control", control)
    member = ("control.tar.gz", gzip.compress(archive, mtime=0)) if gzipped else ("control.tar", archive)
    return (b"!<arch>\n" + ar_member("debian-binary", b"2.0\n") + before_control +
            ar_member(*member) + ar_member("data.tar.gz", gzip.compress(bytes(1024), mtime=0)))


ANSWER = ("Dosing depends on weight <Cite id=\"1\" page=\"3\">the label</Cite> and "
          "\"start low\" <citation source=\"2\"/>.")

SEEDS = {
    "citation_tags": [
        ANSWER.encode(),
        b'<citation id="1">a</citation> <ref id=2>b</REF> <Citation>c</cite>',
        "“quoted text” <citation id=\"9\" /> and 'x' <citation a=\"b\">".encode(),
        b"<citation", b"</citation>" * 3, "ß <CITATION ID=1>ü</citation>".encode(),
    ],
    "streaming_answer_text": [
        b"\x05" + ANSWER.encode() + b"\n```workflow\n{}\n```\n<drug n>A</drug> <b",
        b"\x11" + "a <ſource x>… </SOURCE\u00a0> <cite_x> < b </cite\u2003>".encode(),
        b"\x02x\n```workflow\n{\"t\":1}\n```workflow\n<<ref> </drug >",
    ],
    "study_cards": [
        b"**Q1:** What is it?\n**A1:** A drug.\n\n**Q2:** Dose?\n**A2:** 5 mg.",
        "### Pregunta 1:\n¿Qué?\n### Respuesta 1:\nEsto.".encode(),
        "- **问：** 什么？\r\n- **答：** 这个。".encode(),
        b"**Q:** only a question", b"**A1:** answer first\n**Q1:** then",
        b"**Q99999999999:** x\n**A99999999999:** y",
        ("**Q1:** " + "a" * 200 + "\n") .encode() * 4,
    ],
    "update_answer": [
        json_bytes(JSON_ANSWERS[26]),
        json_bytes({"updateAvailable": True, "downloadUrl": "https://example.org/v/app.deb?t=1#x",
                    "latestVersion": "10.2.3.4"}),
        json_bytes({"downloadUrl": "http://127.0.0.1:8080/app.deb", "latestVersion": ""}),
        json_bytes({"downloadUrl": "https://user:pw@example.org/a.deb"}),
        json_bytes({"downloadUrl": "https://[::1]:443/a.deb", "latestVersion": ".1..2"}),
        b"null", b'{"downloadUrl": 5}',
    ],
    "debian_package": [
        deb(b"Package: velmora\nVersion: 9.9.0.412\nArchitecture: amd64\n"),
        deb(b"Package: velmora\nversion:  1:2.0~rc1-3 \nDescription: x\n more\n", gzipped=False),
        deb(b"Package: velmora\nDescription: x\n Version: 5\n\nVersion: 6\n"),
        deb(b"Version:\n"),
        deb(b"Version: 1.0\n", before_control=ar_member("_padding", b"P" * 9)),
        deb(b"Version: 1.0\n")[:90], b"!<arch>\n", b"",
    ],
    "cache_document_reader": [
        cache_file(b"%PDF-1.7\nfine"),
        cache_file(b"not a document"),
        cache_file(b"%PDF-1.7\nfine")[:-7],
        b"", bytes(16), bytes(48),
        b"\0" + cache_file(b"%PDF-1.7\nfine"),
        base64.b64encode(bytes(16)) + b"\0" + cache_file(b"%PDF-1.7\nfine"),
        b"not base64!\0" + cache_file(b"%PDF-1.7\nfine"),
    ],
    "chat_stream_items": [
        b"\n".join([stream_item({"Type": 1, "MessageId": 9001}),
                    event_item({"event": "progress", "phase": "searching", "payload": {"q": 1}}),
                    stream_item({"Type": 4, "Text": "Start "}), stream_item({"Type": 4, "Text": "low."}),
                    stream_item({"Role": 5, "Type": 2, "Text": "Refine"}),
                    event_item({"event": "final_text", "text": "Start low, go slow."})]),
        b"\n".join([event_item({"event": "progress"}), event_item({"event": "final_text", "text": ""}),
                    stream_item({"Type": 1, "Text": "not json"}), stream_item({"Type": 4}),
                    stream_item({"Type": 99, "Role": -3})]) + b"\x01",
        b"\n".join([b"{}", b"null", stream_item({"Type": 1, "MessageId": -5})]),
    ],

    "json_transfer_objects": [bytes([i]) + json_bytes(v) for i, v in enumerate(JSON_ANSWERS)],
    "token_reader": TOKENS,
    "encryption_decrypt": [
        encrypt(0, b"plain text"), encrypt(1, b""), encrypt(2, b"x" * 40),
        bytes([2]) + bytes(32), bytes([0]) + bytes(15),
    ],
    "gzip_decompress": [
        gzip.compress(b"hello, hello, hello"), gzip.compress(b"a") + gzip.compress(b"b"),
        gzip.compress(b"cut short")[:12], b"\x1f\x8b",
    ],
    "event_arguments": [
        json_bytes({"type": "click", "clientX": 1.5, "button": 0, "buttons": 1, "detail": 2,
                    "ctrlKey": True, "pointerId": 3, "pointerType": "pen", "isPrimary": True,
                    "deltaY": -3, "deltaMode": 1}),
        json_bytes({"type": "keydown", "key": "Enter", "code": "Enter", "location": 0,
                    "repeat": False}),
        json_bytes({"type": "change", "value": "text", "files": [
            {"name": "a.pdf", "size": 1024, "type": "application/pdf",
             "lastModified": 1700000000000}, 3, None]}),
        json_bytes({"type": "scroll", "scrollTop": 10.5, "clientHeight": 500,
                    "lengthComputable": True, "loaded": 1e20, "total": -1}),
        json_bytes({"value": True, "button": 1e10, "detail": -2.5}),
    ],
    "route_template": [
        b"/item/{id:int}\nitem/42", b"/typed/{big:long}/{flag:bool}/{x:double?}\ntyped/-9/TRUE",
        b"/search/{text?}\nsearch", b"/{a}/{b:int}\nx/1e3", b"settings/\nSETTINGS",
        b"/item/{id:nope}", b"/{x?}/y",
    ],
    "route_address": [
        b"", b"?offset=3&q=a+b%20c", b"item/42#top", b"item/caf%C3%A9", b"item/2147483648",
        b"typed/9223372036854775807/false/1.5e3", b"typed/1/true",
        b"search/text?id=7&BIG=-1&flag=TRUE&n=0.5&name=%ZZ&&=", b"search?n=nan&flag=yes",
        b"/nothing/here",
    ],
    "bridge_page_message": [
        b'renderer\n{"k":"ack","id":1}',
        b'renderer\n' + event(1, {"type": "click", "clientX": 3}) + b"\0renderer\n" +
        event(2, {"type": "keydown", "key": "a"}),
        b'renderer\n' + event(3, {"type": "change", "files": [{"name": "f", "size": 1}]}) +
        b'\0renderer\n{"k":"ack","id":2,"error":"boom"}',
        b'renderer\n' + event(4, {"pointerType": "touch"}) + b"\0hello\n{}\0renderer\n" +
        event(1, {}),
        b'renderer\n{"k":"js.done","id":1,"ok":true,"v":[1]}\0renderer\n'
        b'{"k":"js.callback","id":2,"c":1,"m":"Run","a":[]}',
        b'renderer\n{"k":"nav.changing","uri":"app://velmora/chat/1","popstate":true,"state":"s"}',
        b'renderer\n{"k":"nav.changing","uri":"../../etc?x#y"}',
        b'renderer\n{"k":"ack","id":1e300}\0renderer\n'
        b'{"k":"event","h":-1e300,"a":{"button":1e300}}\0renderer\n{"k":"ack","id":-1}',
        b"unknown.kind\n[]", b"renderer", b'renderer\n{"k":',
    ],
}


def main():
    for target, seeds in SEEDS.items():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.glob("seed-*"):
            old.unlink()
        for index, seed in enumerate(seeds):
            (folder / f"seed-{index:02d}").write_bytes(seed)


if __name__ == "__main__":
    main()
