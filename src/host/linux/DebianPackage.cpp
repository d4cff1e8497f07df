/*
 * Finds one control field by narrowing views over the caller's bytes: from the ar archive to its
 * control member, from there to the tar archive, then to the control file and one line of it.
 * Nothing is copied on the way except a gzip member, whose inflated bytes must outlive the views
 * into them. A step that meets malformed or missing data gives nullopt, which ControlField passes
 * on at once. Both archive walks compare a member's length with the bytes left before they use it.
 */
#include "host/linux/DebianPackage.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace Velmora::Host::Linux {

namespace {

constexpr std::string_view kArMagic = "!<arch>\n";
constexpr std::size_t kArHeader = 60;
constexpr std::size_t kTarBlock = 512;
// A control archive is a few kilobytes; more is not a package of ours.
constexpr std::size_t kMaxControlArchive = 1024 * 1024;

using Bytes = std::span<const std::uint8_t>;

std::string_view Text(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view TrimEnd(std::string_view text, std::string_view characters) {
    const auto end = text.find_last_not_of(characters);
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view Trim(std::string_view text) {
    const auto start = text.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view()
                                           : TrimEnd(text.substr(start), " \t\r");
}

// A number written in `base` digits, padded with spaces or NULs.
std::optional<std::size_t> Number(std::string_view field, int base) {
    // The explicit length 2 keeps the NUL in the character set; as a plain literal the text would
    // end at it.
    field = Trim(TrimEnd(field, std::string_view("\0 ", 2)));
    std::size_t value = 0;
    const auto [end, error] =
        std::from_chars(field.data(), field.data() + field.size(), value, base);
    // The digits must fill the whole trimmed field, so "12x", a blank field and a number too large
    // for size_t all give nullopt.
    if (field.empty() || error != std::errc{} || end != field.data() + field.size()) {
        return std::nullopt;
    }
    return value;
}

// The control member of the ar archive and its name.
std::optional<std::pair<std::string_view, Bytes>> ControlMember(Bytes package) {
    if (Text(package).substr(0, kArMagic.size()) != kArMagic) return std::nullopt;
    std::size_t at = kArMagic.size();
    // `at` must not pass the end here, or the unsigned subtraction would wrap to a huge value; the
    // check after each step ensures that.
    while (package.size() - at >= kArHeader) {
        const std::string_view header = Text(package.subspan(at, kArHeader));
        if (header.substr(58, 2) != "`\n") return std::nullopt;
        const auto size = Number(header.substr(48, 10), 10);
        if (!size || *size > package.size() - at - kArHeader) return std::nullopt;
        // Names are padded with spaces and may end in a slash, so "control.tar.gz/" also compares
        // as "control.tar.gz".
        const std::string_view name = TrimEnd(header.substr(0, 16), " /");
        const Bytes content = package.subspan(at + kArHeader, *size);
        if (name == "control.tar" || name == "control.tar.gz") {
            return std::pair{name, content};
        }
        // data.tar comes after the control archive; a package without one before it is broken.
        if (name.starts_with("data.tar")) return std::nullopt;
        // Members start at even offsets: after 5 bytes of content the walk moves on by 60 + 5 + 1
        // = 66.
        at += kArHeader + *size + (*size % 2);
        if (at > package.size()) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> Inflate(Bytes compressed) {
    z_stream stream{};
    // 15 is the largest window size, and the added 16 makes zlib accept only the gzip format.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return std::nullopt;
    // The spare byte tells an archive of exactly the limit from a longer one, which either fills
    // the spare byte or never reaches Z_STREAM_END.
    std::vector<std::uint8_t> out(kMaxControlArchive + 1);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced > kMaxControlArchive) return std::nullopt;
    out.resize(produced);
    return out;
}

// The content of the file ./control (or control) in a tar archive.
std::optional<std::string_view> ControlFile(Bytes archive) {
    for (std::size_t at = 0; archive.size() - at >= kTarBlock;) {
        const std::string_view header = Text(archive.subspan(at, kTarBlock));
        if (header.find_first_not_of('\0') == std::string_view::npos) return std::nullopt;
        const auto size = Number(header.substr(124, 12), 8);
        if (!size || *size > archive.size() - at - kTarBlock) return std::nullopt;
        std::string_view name = header.substr(0, 100);
        // A name that takes up all 100 bytes has no NUL; find then gives npos and the whole field
        // is kept.
        name = name.substr(0, name.find('\0'));
        const char type = header[156];
        if ((type == '0' || type == '\0') && (name == "./control" || name == "control")) {
            return Text(archive.subspan(at + kTarBlock, *size));
        }
        // Content is padded to whole blocks: 700 bytes take (700 + 511) / 512 * 512 = 1024, so the
        // next header is 1536 bytes further on.
        at += kTarBlock + (*size + kTarBlock - 1) / kTarBlock * kTarBlock;
        if (at > archive.size()) return std::nullopt;
    }
    return std::nullopt;
}

bool NameEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
               return lower(x) == lower(y);
           });
}

// A single-line field of the control file's first paragraph (field names ignore case).
std::optional<std::string> Field(std::string_view control, std::string_view field) {
    while (!control.empty()) {
        const auto end = control.find('\n');
        const std::string_view line = control.substr(0, end);
        control = end == std::string_view::npos ? std::string_view() : control.substr(end + 1);
        if (Trim(line).empty()) break;  // the end of the first paragraph
        // An indented line continues the field above it, so a colon in it does not start a new
        // field.
        if (line.front() == ' ' || line.front() == '\t') continue;
        const auto colon = line.find(':');
        if (colon != std::string_view::npos && NameEquals(line.substr(0, colon), field)) {
            const auto value = Trim(line.substr(colon + 1));
            if (value.empty()) return std::nullopt;
            return std::string(value);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DebianPackage::ControlField(std::span<const std::uint8_t> package,
                                                       std::string_view field) {
    const auto member = ControlMember(package);
    if (!member) return std::nullopt;
    // Declared outside the branch because `archive` becomes a view into it, used until Field has
    // copied the value out.
    std::optional<std::vector<std::uint8_t>> inflated;
    Bytes archive = member->second;
    if (member->first == "control.tar.gz") {
        inflated = Inflate(archive);
        if (!inflated) return std::nullopt;
        archive = *inflated;
    }
    const auto control = ControlFile(archive);
    if (!control) return std::nullopt;
    return Field(*control, field);
}

}  // namespace Velmora::Host::Linux
