/*
 * Collects named parts and writes them out as one multipart/form-data body. The boundary is
 * checked and put into the Content-Type header at construction, and Serialize() later writes the
 * same boundary between the parts, so the two must stay equal. Parts are checked when added, which
 * lets Serialize() read them synchronously.
 */
#include "runtime/http/MultipartFormDataContent.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <stdexcept>

namespace Velmora::Runtime {

namespace {

constexpr std::size_t MaxBoundaryLength = 70;

// Yields 32 hex digits, which is within the length limit and needs no quoting in the header.
std::string RandomBoundary() {
    static constexpr char hex[] = "0123456789abcdef";
    std::random_device random;
    std::string boundary;
    for (int i = 0; i < 32; ++i) boundary += hex[random() % 16];
    return boundary;
}

bool IsBoundaryCharacter(char c) {
    static constexpr std::string_view symbols = "'()+_,-./:=? ";
    return std::isalnum(static_cast<unsigned char>(c)) || symbols.find(c) != std::string_view::npos;
}

void ValidateBoundary(std::string_view boundary) {
    // The empty test comes first because back() on an empty view is undefined.
    if (boundary.empty() || boundary.size() > MaxBoundaryLength || boundary.back() == ' ' ||
        !std::all_of(boundary.begin(), boundary.end(), IsBoundaryCharacter)) {
        throw std::invalid_argument("invalid multipart boundary '" + std::string(boundary) + "'");
    }
}

// A boundary with characters that need quoting in a header parameter is quoted.
std::string BoundaryParameter(const std::string& boundary) {
    // The permitted boundary characters include neither a quote nor a backslash, so wrapping in
    // quotes needs no escaping: a:b becomes "a:b".
    const bool isToken = std::all_of(boundary.begin(), boundary.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
    return isToken ? boundary : "\"" + boundary + "\"";
}

}  // namespace

MultipartFormDataContent::MultipartFormDataContent() : MultipartFormDataContent(RandomBoundary()) {}

MultipartFormDataContent::MultipartFormDataContent(std::string boundary)
    : boundary_(std::move(boundary)) {
    ValidateBoundary(boundary_);
    Headers().Set("Content-Type", "multipart/form-data; boundary=" + BoundaryParameter(boundary_));
}

// The result includes the surrounding quotes. A percent sign is passed through unchanged, so a
// typed %22 and a real quote come out alike.
std::string MultipartFormDataContent::QuoteName(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        switch (c) {
            case '"':
                quoted += "%22";
                break;
            case '\r':
                quoted += "%0D";
                break;
            case '\n':
                quoted += "%0A";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

void MultipartFormDataContent::Add(std::shared_ptr<HttpContent> content, std::string_view name) {
    AddPart({std::move(content), std::string(name), std::nullopt});
}

void MultipartFormDataContent::Add(std::shared_ptr<HttpContent> content, std::string_view name,
                                   std::string_view fileName) {
    AddPart({std::move(content), std::string(name), std::string(fileName)});
}

void MultipartFormDataContent::AddPart(Part part) {
    // Must precede the IsStreamed() call, which dereferences the pointer.
    if (!part.Content) throw std::invalid_argument("a multipart part needs a content");
    if (part.Content->IsStreamed()) {
        throw std::invalid_argument("a multipart part must know its bytes up front");
    }
    parts_.push_back(std::move(part));
}

std::string MultipartFormDataContent::Serialize() const {
    std::string body;
    for (const auto& part : parts_) {
        body += "--" + boundary_ + "\r\n";
        body += "Content-Disposition: form-data; name=" + QuoteName(part.Name);
        if (part.FileName) body += "; filename=" + QuoteName(*part.FileName);
        body += "\r\n";
        for (const auto& [name, value] : part.Content->Headers().Entries()) {
            // The disposition was already written above from the part's name, so the content's own
            // would be a second one; its Content-Length is left out too.
            if (HttpHeaders::NameEquals(name, "Content-Disposition") ||
                HttpHeaders::NameEquals(name, "Content-Length")) {
                continue;
            }
            body += name + ": " + value + "\r\n";
        }
        // This blank line ends the part's headers; the line break after the content belongs to the
        // next delimiter, not to the data.
        body += "\r\n";
        // Parts are buffered content, so reading them completes at once.
        body += part.Content->ReadAsStringAsync().Result();
        body += "\r\n";
    }
    // The trailing "--" marks the end of the body. With no parts, this line is the whole body.
    body += "--" + boundary_ + "--\r\n";
    return body;
}

}  // namespace Velmora::Runtime
