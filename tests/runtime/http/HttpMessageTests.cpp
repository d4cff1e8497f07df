/*
 * Checks how the HTTP layer limits body sizes, rejects header text, serialises forms and resolves
 * addresses. Bodies come from memory, so a size limit can be tried against an announced length
 * that is missing, wrong or unreadable without running a server. Operations that return a task are
 * unwrapped with Result(), which is where a failed one throws its exception. The form cases
 * compare exact text, so boundaries and field order are fixed by the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/http/ByteArrayContent.h"
#include "runtime/http/FormUrlEncodedContent.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpHeaders.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/HttpStatusCode.h"
#include "runtime/http/LimitedContentStream.h"
#include "runtime/http/MemoryContentStream.h"
#include "runtime/http/MultipartFormDataContent.h"
#include "runtime/http/StringContent.h"

namespace Velmora::Runtime {
namespace {

// A streamed body of `bytes` whose Content-Length header says `announced` (a server that sends
// more than it announced).
class StreamedContent : public HttpContent {
public:
    StreamedContent(std::string bytes, std::optional<std::string> announced)
        : bytes_(std::move(bytes)) {
        // Without an announcement the header stays absent, which is a different case from a header
        // holding unusable text.
        if (announced) Headers().Set("Content-Length", *announced);
    }
    bool IsStreamed() const override { return true; }

protected:
    // Builds a new stream over the stored bytes for each call, so reading starts at the first
    // byte.
    std::shared_ptr<HttpContentStream> OpenLiveStream() override {
        return std::make_shared<MemoryContentStream>(bytes_);
    }

private:
    std::string bytes_;
};

// Reads until a read returns zero, the end of the stream. The buffer holds four bytes, so a
// ten-byte body takes at least three reads and a limit has to hold across reads, not just within
// one. An exception from Result() leaves the loop and discards the text gathered so far.
std::string ReadAll(LimitedContentStream& stream) {
    std::string text;
    std::vector<std::uint8_t> buffer(4);
    while (const std::size_t read = stream.ReadAsync(buffer).Result()) {
        // A short read fills just the front of the buffer; the rest may still hold bytes of the
        // read before.
        text.append(buffer.begin(), buffer.begin() + static_cast<long>(read));
    }
    return text;
}

// Each row sets the bytes that arrive against two bounds, the caller's limit and the announced
// length. Ten bytes with a limit of 9 and no announcement open normally and fail while reading,
// whereas an announced 11 over a limit of 10 already fails at opening, although just ten bytes
// would arrive.
TEST(LimitedContentStreamTest, StopsAtTheLimitAndAtTheAnnouncedLength) {
    struct Case {
        std::string Bytes;
        std::optional<std::string> Announced;
        std::int64_t Limit;
        bool Opens;
        bool ReadsToTheEnd;
    };
    const Case cases[] = {
        {"0123456789", "10", 10, true, true},
        {"0123456789", std::nullopt, 10, true, true},
        {"0123456789", std::nullopt, 9, true, false},    // more than the limit arrives
        {"0123456789", "11", 10, false, false},          // announced above the limit
        {"0123456789ABCDEF", "10", 100, true, false},    // more than announced arrives
        {"0123456789", "not a number", 10, true, true},  // no usable announcement
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Bytes + " announced " + c.Announced.value_or("-") + " limit " +
                     std::to_string(c.Limit));
        auto content = std::make_shared<StreamedContent>(c.Bytes, c.Announced);
        auto opening = LimitedContentStream::OpenAsync(content, c.Limit);
        // OpenAsync is called outside the EXPECT_THROW, so the refusal has to arrive through the
        // task and not as a direct throw. The row ends here because there is no stream to read.
        if (!c.Opens) {
            EXPECT_THROW(opening.Result(), HttpRequestException);
            continue;
        }
        auto stream = opening.Result();
        if (c.ReadsToTheEnd) {
            EXPECT_EQ(ReadAll(*stream), c.Bytes);
        } else {
            EXPECT_THROW(ReadAll(*stream), HttpRequestException);
        }
        // Buffering the whole body holds to the same bounds.
        auto buffered = std::make_shared<StreamedContent>(c.Bytes, c.Announced);
        // Uses a second content object, as the first has already been opened. The task must be
        // finished on return, and IsFaulted() reports the failure without throwing it.
        const auto loading = buffered->LoadIntoBufferAsync(c.Limit);
        ASSERT_TRUE(loading.IsCompleted());
        EXPECT_EQ(loading.IsFaulted(), !c.ReadsToTheEnd);
    }
}

// Line breaks, NULs, and spaces or colons in a name would change how a header line is parsed, so
// Add refuses them instead of cleaning them up.
TEST(HttpHeadersTest, RejectsNamesAndValuesThatCouldForgeHeaderLines) {
    struct Case {
        std::string Name;
        std::string Value;
    };
    const Case rejected[] = {
        {"", "v"},
        {"Bad Name", "v"},
        {"Bad:Name", "v"},
        {"X-Evil\r\nHost", "v"},
        {"X-Value", "a\r\nX-Injected: 1"},
        {"X-Value", "a\nb"},
        {"X-Value", std::string("a\0b", 3)},
    };
    for (const auto& testCase : rejected) {
        SCOPED_TRACE(testCase.Name + " / " + testCase.Value);
        // A fresh collection for each row lets Empty() prove that the refused Add stored nothing.
        HttpHeaders headers;
        EXPECT_THROW(headers.Add(testCase.Name, testCase.Value), std::invalid_argument);
        EXPECT_TRUE(headers.Empty());
    }
}

// Surrounding blanks are trimmed from " de " before the second value is joined with ", ", giving
// "de, en" under any casing of the name.
TEST(HttpHeadersTest, NamesIgnoreCaseAndValuesJoinInOrder) {
    HttpHeaders headers;
    headers.Add("Accept-Language", " de ");
    headers.Add("accept-language", "en");
    EXPECT_EQ(headers.TryGetValue("ACCEPT-LANGUAGE"), "de, en");
    // The scheme and parameter are stored as one header value separated by a space, and
    // Authorization() splits that value back into the pair.
    headers.SetAuthorization({"Bearer", "abc.def"});
    EXPECT_EQ(headers.TryGetValue("authorization"), "Bearer abc.def");
    EXPECT_EQ(headers.Authorization(), (AuthenticationHeaderValue{"Bearer", "abc.def"}));
    EXPECT_TRUE(headers.Remove("Authorization"));
    EXPECT_EQ(headers.Authorization(), std::nullopt);
}

TEST(MultipartFormDataContentTest, SerialisesPartsWithQuotedNames) {
    auto form = std::make_shared<MultipartFormDataContent>("XyZ");
    auto image = std::make_shared<ByteArrayContent>(std::string("PNG"));
    image->Headers().Set("Content-Type", "image/png");
    // The quotes in the file name must come out as %22, since a bare quote would end the quoted
    // filename early.
    form->Add(image, "file", "scan \"1\".png");
    form->Add(std::make_shared<StringContent>("hi"), "note");

    EXPECT_EQ(form->ContentType(), "multipart/form-data; boundary=XyZ");
    EXPECT_EQ(form->ReadAsStringAsync().Result(),
              "--XyZ\r\n"
              "Content-Disposition: form-data; name=\"file\"; filename=\"scan %221%22.png\"\r\n"
              "Content-Type: image/png\r\n"
              "\r\n"
              "PNG\r\n"
              "--XyZ\r\n"
              "Content-Disposition: form-data; name=\"note\"\r\n"
              "Content-Type: text/plain; charset=utf-8\r\n"
              "\r\n"
              "hi\r\n"
              "--XyZ--\r\n");
    // Length() has to count the boundaries, part headers and line breaks as well as the part
    // bodies, or an announced length would disagree with what is sent.
    EXPECT_EQ(form->Length(), static_cast<std::int64_t>(form->ReadAsStringAsync().Result().size()));
}

// A quote, CR and LF become %22, %0D and %0A, so a name cannot close its string or start a header
// line. Other characters, such as the colon and raw UTF-8 bytes, pass through unchanged.
TEST(MultipartFormDataContentTest, NamesCannotLeaveTheirQuotedString) {
    EXPECT_EQ(MultipartFormDataContent::QuoteName("a\"b"), "\"a%22b\"");
    EXPECT_EQ(MultipartFormDataContent::QuoteName("x\r\nContent-Type: text/html"),
              "\"x%0D%0AContent-Type: text/html\"");
    EXPECT_EQ(MultipartFormDataContent::QuoteName("\xe5\x9b\xbe.png"), "\"\xe5\x9b\xbe.png\"");
    // Refused boundaries are the empty one, one with a quote, one ending in a space, and one of 71
    // characters, one above the 70 that MIME allows.
    for (const std::string& boundary :
         std::vector<std::string>{"", "has\"quote", "ends ", std::string(71, 'a')}) {
        EXPECT_THROW(MultipartFormDataContent{boundary}, std::invalid_argument) << boundary;
    }
}

// A space becomes "+", and the "&" inside a value becomes %26 so that it is not taken for the
// separator between fields.
TEST(FormUrlEncodedContentTest, EncodesFieldsInOrder) {
    auto form = std::make_shared<FormUrlEncodedContent>(
        std::vector<std::pair<std::string, std::string>>{{"q", "a b&c"}, {"lang", "de"}});
    EXPECT_EQ(form->ReadAsStringAsync().Result(), "q=a+b%26c&lang=de");
    EXPECT_EQ(form->ContentType(), "application/x-www-form-urlencoded");
}

// The base ends in a slash, so "auth/login" is appended below v1/, while "/health" replaces the
// whole path and a full http address ignores the base. A file address, a relative base, a relative
// address without any base and a zero timeout are refused.
TEST(HttpClientAddressTest, RelativeAddressesResolveAgainstTheBaseAddress) {
    HttpClient client;
    client.SetBaseAddress("https://api.example.org/api/v1/");
    const std::pair<std::string, std::string> cases[] = {
        {"auth/login", "https://api.example.org/api/v1/auth/login"},
        {"/health", "https://api.example.org/health"},
        {"threads?page=2", "https://api.example.org/api/v1/threads?page=2"},
        {"http://127.0.0.1:5080/x", "http://127.0.0.1:5080/x"},
    };
    for (const auto& [relative, expected] : cases) EXPECT_EQ(client.ResolveUri(relative), expected);

    EXPECT_THROW(client.ResolveUri("file:///etc/passwd"), std::invalid_argument);
    EXPECT_THROW(client.SetBaseAddress("relative/path/"), std::invalid_argument);
    EXPECT_THROW(HttpClient().ResolveUri("auth/login"), std::invalid_argument);
    EXPECT_THROW(client.SetTimeout(std::chrono::milliseconds(0)), std::invalid_argument);
}

TEST(HttpStatusCodeTest, NamesKnownStatusesAndNumbersOthers) {
    EXPECT_EQ(ToString(HttpStatusCode::RequestEntityTooLarge), "RequestEntityTooLarge");
    EXPECT_EQ(ToString(HttpStatusCode::TooManyRequests), "TooManyRequests");
    // 299 has no named value, so the number itself is the text.
    EXPECT_EQ(ToString(static_cast<HttpStatusCode>(299)), "299");
}

}  // namespace
}  // namespace Velmora::Runtime
