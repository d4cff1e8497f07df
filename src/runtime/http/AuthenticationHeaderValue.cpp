/*
 * Converts between header text and its two parts, normalising the spaces between them: "  Bearer
 * abc" parses to "Bearer" and "abc" and prints as "Bearer abc".
 */
#include "runtime/http/AuthenticationHeaderValue.h"

namespace Velmora::Runtime {

std::string AuthenticationHeaderValue::ToString() const {
    return Parameter.empty() ? Scheme : Scheme + " " + Parameter;
}

std::optional<AuthenticationHeaderValue> AuthenticationHeaderValue::Parse(std::string_view value) {
    const auto start = value.find_first_not_of(' ');
    // A value of spaces alone counts as empty.
    if (start == std::string_view::npos) return std::nullopt;
    value.remove_prefix(start);
    const auto space = value.find(' ');
    if (space == std::string_view::npos) return AuthenticationHeaderValue{std::string(value), {}};
    const auto parameter = value.find_first_not_of(' ', space);
    // Without a parameter, as in "Basic ", the scheme is kept and Parameter is empty. Later spaces
    // stay inside the parameter.
    return AuthenticationHeaderValue{
        std::string(value.substr(0, space)),
        parameter == std::string_view::npos ? std::string() : std::string(value.substr(parameter))};
}

}  // namespace Velmora::Runtime
