/*
 * Keeps header fields as name and value pairs in one vector, in insertion order, and finds them by
 * a linear scan that ignores case. Writes check the name and then the value before touching the
 * vector, so a rejected field leaves the list as it was. Repeated names stay separate entries
 * until a caller asks for the joined form, which is also what Authorization() parses.
 */
#include "runtime/http/HttpHeaders.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "runtime/text/TextCompare.h"

namespace Velmora::Runtime {

namespace {

constexpr std::string_view AuthorizationName = "Authorization";

bool IsTokenCharacter(char c) {
    static constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
    // The cast keeps bytes above 127 from reaching std::isalnum as negative values, which would be
    // undefined behaviour.
    return std::isalnum(static_cast<unsigned char>(c)) || symbols.find(c) != std::string_view::npos;
}

std::string_view TrimSpaces(std::string_view value) {
    const auto first = value.find_first_not_of(" \t");
    // An empty or all-blank value gives an empty view; otherwise "  ab " has first 2 and last 3,
    // so a length of 2.
    if (first == std::string_view::npos) return {};
    const auto last = value.find_last_not_of(" \t");
    return value.substr(first, last - first + 1);
}

}  // namespace

bool HttpHeaders::NameEquals(std::string_view a, std::string_view b) noexcept {
    return TextCompare::Equals(a, b, StringComparison::OrdinalIgnoreCase);
}

void HttpHeaders::ValidateName(std::string_view name) {
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsTokenCharacter)) {
        throw std::invalid_argument("invalid header name '" + std::string(name) + "'");
    }
}

void HttpHeaders::ValidateValue(std::string_view value) {
    // The explicit length of 3 keeps the NUL in the set; measured as a C string, the literal would
    // end before it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw std::invalid_argument("a header value may not contain CR, LF or NUL");
    }
}

void HttpHeaders::Add(std::string_view name, std::string_view value) {
    ValidateName(name);
    ValidateValue(value);
    entries_.emplace_back(std::string(name), std::string(TrimSpaces(value)));
}

void HttpHeaders::Set(std::string_view name, std::string_view value) {
    ValidateName(name);
    ValidateValue(value);
    // The replacement goes to the end of the list: with A: 1 and B: 2, setting A to 3 leaves B: 2,
    // A: 3.
    Remove(name);
    entries_.emplace_back(std::string(name), std::string(TrimSpaces(value)));
}

bool HttpHeaders::Remove(std::string_view name) {
    return std::erase_if(entries_,
                         [&](const Entry& entry) { return NameEquals(entry.first, name); }) > 0;
}

bool HttpHeaders::Contains(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return NameEquals(entry.first, name); });
}

std::vector<std::string> HttpHeaders::GetValues(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [entryName, value] : entries_) {
        if (NameEquals(entryName, name)) values.push_back(value);
    }
    return values;
}

std::optional<std::string> HttpHeaders::TryGetValue(std::string_view name) const {
    std::optional<std::string> joined;
    for (const auto& [entryName, value] : entries_) {
        if (!NameEquals(entryName, name)) continue;
        // Values 1 and 2 join as "1, 2". The test is on the optional, not its text, so an empty
        // first value still counts.
        joined = joined ? *joined + ", " + value : value;
    }
    return joined;
}

std::optional<AuthenticationHeaderValue> HttpHeaders::Authorization() const {
    const auto value = TryGetValue(AuthorizationName);
    return value ? AuthenticationHeaderValue::Parse(*value) : std::nullopt;
}

void HttpHeaders::SetAuthorization(const AuthenticationHeaderValue& value) {
    Set(AuthorizationName, value.ToString());
}

}  // namespace Velmora::Runtime
