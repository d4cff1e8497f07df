#include "host/linux/HostPageDocument.h"

#include <algorithm>
#include <cctype>

namespace Velmora::Host::Linux {

namespace {

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    return std::ranges::equal(text, lower, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// Where the root element's start tag begins, or npos: the first "<html" followed by a space, "/"
// or ">" (what comes before it is the doctype, comments and white space).
std::size_t RootTagStart(std::string_view html) {
    for (std::size_t at = html.find('<'); at != std::string_view::npos;
         at = html.find('<', at + 1)) {
        const auto tag = html.substr(at + 1, 4);
        const char after = at + 5 < html.size() ? html[at + 5] : '\0';
        if (EqualsIgnoringCase(tag, "html") && (after == ' ' || after == '\t' || after == '\n' ||
                                                after == '\r' || after == '/' || after == '>')) {
            return at;
        }
    }
    return std::string_view::npos;
}

std::string EscapeAttribute(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string HostPageDocument::WithRootAttribute(std::string_view html, std::string_view name,
                                                std::string_view value) {
    const std::size_t start = RootTagStart(html);
    if (start == std::string_view::npos) return std::string(html);
    // First in the tag: of two equal attributes the parser keeps the first.
    const std::size_t insertAt = start + 5;  // after "<html"
    std::string served;
    served.reserve(html.size() + name.size() + value.size() + 4);
    served.append(html.substr(0, insertAt));
    served.append(" ").append(name).append("=\"").append(EscapeAttribute(value)).append("\"");
    served.append(html.substr(insertAt));
    return served;
}

}  // namespace Velmora::Host::Linux
