/*
 * Parses route templates into segments, matches decoded path segments against them and orders
 * templates by how specific they are. Parse rejects malformed text with std::invalid_argument and
 * lets optional parameters stand only at the end, which Match relies on when a path is shorter
 * than its template. ComparePrecedence decides which template is tried first, while AreEquivalent
 * detects two that differ only in parameter names or the case of literals.
 */
#include "components/routing/RouteTemplate.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "runtime/text/TextCompare.h"

namespace Velmora::Components {

namespace {

using Runtime::StringComparison;
using Runtime::TextCompare;

[[noreturn]] void ThrowInvalid(std::string_view text, std::string_view why) {
    throw std::invalid_argument("Invalid route template '" + std::string(text) +
                                "': " + std::string(why));
}

// Constraint names are case-sensitive, and an empty one, as in "{id:}", is rejected like any
// unknown name.
RouteTemplate::Constraint ParseConstraint(std::string_view text, std::string_view name) {
    if (name == "int") return RouteTemplate::Constraint::Int;
    if (name == "long") return RouteTemplate::Constraint::Long;
    if (name == "bool") return RouteTemplate::Constraint::Bool;
    if (name == "double") return RouteTemplate::Constraint::Double;
    ThrowInvalid(text, "unknown constraint '" + std::string(name) + "'");
}

bool IsValidName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

template <class T>
bool ParsesAs(std::string_view value) {
    T number{};
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole text must be consumed: "12x" stops at 'x' and fails. An out-of-range number fails
    // too, so "3000000000" is no 32-bit integer but does parse as a 64-bit one.
    return error == std::errc() && end == value.data() + value.size();
}

// Lower ranks are tried first: literal 0, constrained parameter 1, unconstrained parameter 2. An
// optional parameter is 3 whether or not it has a constraint.
int Rank(const RouteTemplate::Segment& segment) {
    if (!segment.IsParameter) return 0;
    if (segment.IsOptional) return 3;
    return segment.ParameterConstraint == RouteTemplate::Constraint::None ? 2 : 1;
}

}  // namespace

RouteTemplate RouteTemplate::Parse(std::string_view text) {
    RouteTemplate result;
    result.text_ = std::string(text);
    std::string_view rest = text;
    if (rest.starts_with('/')) rest.remove_prefix(1);
    if (rest.ends_with('/')) rest.remove_suffix(1);
    // The root template "/" has no segments and so matches only an empty path.
    if (rest.empty()) return result;

    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty()) ThrowInvalid(text, "empty segment");
        Segment segment;
        if (part.front() == '{') {
            if (part.back() != '}') ThrowInvalid(text, "a parameter must fill its segment");
            std::string_view inner = part.substr(1, part.size() - 2);
            // The '?' comes off before the constraint is split away: "{id:int?}" becomes "id:int",
            // then name "id" and constraint Int.
            if (inner.ends_with('?')) {
                segment.IsOptional = true;
                inner.remove_suffix(1);
            }
            std::size_t colon = inner.find(':');
            std::string_view name = inner.substr(0, colon);
            if (!IsValidName(name))
                ThrowInvalid(text, "bad parameter name '" + std::string(name) + "'");
            if (colon != std::string_view::npos) {
                segment.ParameterConstraint = ParseConstraint(text, inner.substr(colon + 1));
            }
            // The segment is not yet in the list, so a hit here is an earlier parameter. The
            // comparison is case-sensitive, so "id" and "Id" count as different names.
            if (result.FindParameter(name)) {
                ThrowInvalid(text, "parameter '" + std::string(name) + "' appears twice");
            }
            segment.IsParameter = true;
            segment.Text = std::string(name);
        } else {
            if (part.find_first_of("{}?#") != std::string_view::npos) {
                ThrowInvalid(text, "a literal segment cannot hold '{', '}', '?' or '#'");
            }
            segment.Text = std::string(part);
        }
        // Once an optional segment is stored, each later one must be optional too: "a/{b?}/{c?}"
        // is accepted, "a/{b?}/c" is not.
        if (!segment.IsOptional && !result.segments_.empty() &&
            result.segments_.back().IsOptional) {
            ThrowInvalid(text, "only the last segments may be optional");
        }
        result.segments_.push_back(std::move(segment));
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return result;
}

// The pointer refers into this template's own segments, so it must not be kept after the template
// is changed or destroyed.
const RouteTemplate::Segment* RouteTemplate::FindParameter(std::string_view name) const {
    for (const auto& segment : segments_) {
        if (segment.IsParameter && segment.Text == name) return &segment;
    }
    return nullptr;
}

bool RouteTemplate::SatisfiesConstraint(std::string_view value, Constraint constraint) {
    switch (constraint) {
        case Constraint::None:
            // An unconstrained parameter still needs text, so the empty segment in "a//b" does not
            // fill it.
            return !value.empty();
        case Constraint::Int:
            return ParsesAs<std::int32_t>(value);
        case Constraint::Long:
            return ParsesAs<std::int64_t>(value);
        case Constraint::Bool:
            return TextCompare::Equals(value, "true", StringComparison::OrdinalIgnoreCase) ||
                   TextCompare::Equals(value, "false", StringComparison::OrdinalIgnoreCase);
        case Constraint::Double: {
            double number = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            // from_chars also accepts "inf" and "nan", which the finite check turns away.
            return error == std::errc() && end == value.data() + value.size() &&
                   std::isfinite(number);
        }
    }
    return false;
}

std::optional<RouteValues> RouteTemplate::Match(
    const std::vector<std::string>& pathSegments) const {
    // No segment can take more than one path part, so a longer path can never match.
    if (pathSegments.size() > segments_.size()) return std::nullopt;
    RouteValues values;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const Segment& segment = segments_[i];
        // The path has run out. Optional parameters left over get no entry in the values:
        // "a/{b}/{c?}" against "a/x" yields only b="x".
        if (i >= pathSegments.size()) {
            if (!segment.IsOptional) return std::nullopt;
            continue;
        }
        const std::string& value = pathSegments[i];
        if (!segment.IsParameter) {
            if (!TextCompare::Equals(value, segment.Text, StringComparison::OrdinalIgnoreCase)) {
                return std::nullopt;
            }
            continue;
        }
        // An optional parameter that is present must still satisfy its constraint; a bad value
        // rejects the route instead of being skipped.
        if (!SatisfiesConstraint(value, segment.ParameterConstraint)) return std::nullopt;
        values.emplace(segment.Text, value);
    }
    return values;
}

int RouteTemplate::ComparePrecedence(const RouteTemplate& left, const RouteTemplate& right) {
    std::size_t count = std::max(left.segments_.size(), right.segments_.size());
    for (std::size_t i = 0; i < count; ++i) {
        // A template that has ended ranks -1, below any segment, so "users" precedes "users/{id?}"
        // and wins for the address "users". The first differing position decides: "users/new" (0,
        // 0) precedes "users/{id:int}" (0, 1), which precedes "users/{id}" (0, 2).
        int leftRank = i < left.segments_.size() ? Rank(left.segments_[i]) : -1;
        int rightRank = i < right.segments_.size() ? Rank(right.segments_[i]) : -1;
        if (leftRank != rightRank) return leftRank < rightRank ? -1 : 1;
    }
    // Equal ranks do not mean equal templates: "a" and "b" also compare as 0.
    return 0;
}

bool RouteTemplate::AreEquivalent(const RouteTemplate& left, const RouteTemplate& right) {
    if (left.segments_.size() != right.segments_.size()) return false;
    for (std::size_t i = 0; i < left.segments_.size(); ++i) {
        const Segment& a = left.segments_[i];
        const Segment& b = right.segments_[i];
        if (a.IsParameter != b.IsParameter) return false;
        if (a.IsParameter) {
            // Parameter names are left out on purpose of matching: "a/{id}" and "a/{name}" accept
            // the same paths and are equivalent. "a/{id:int}" and "a/{id:long}" are not, though
            // their ranks are equal.
            if (a.ParameterConstraint != b.ParameterConstraint || a.IsOptional != b.IsOptional) {
                return false;
            }
        } else if (!TextCompare::Equals(a.Text, b.Text, StringComparison::OrdinalIgnoreCase)) {
            return false;
        }
    }
    return true;
}

}  // namespace Velmora::Components
