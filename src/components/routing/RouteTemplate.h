#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Components {

// The decoded values of a route's parameters by name.
using RouteValues = std::map<std::string, std::string, std::less<>>;

// An address pattern of the router: segments separated by '/', each a literal ("settings", matched
// ignoring ASCII case) or a parameter "{name}", "{name:constraint}", optional when it ends in '?'
// ("{page:int?}"). Constraints: int, long, bool, double. Optional parameters may only end the
// template.
class RouteTemplate {
public:
    enum class Constraint { None, Int, Long, Bool, Double };

    struct Segment {
        bool IsParameter = false;
        std::string Text;  // the literal, or the parameter's name
        Constraint ParameterConstraint = Constraint::None;
        bool IsOptional = false;
    };

    // Throws std::invalid_argument for a malformed template.
    static RouteTemplate Parse(std::string_view text);

    const std::string& Text() const { return text_; }
    const std::vector<Segment>& Segments() const { return segments_; }
    const Segment* FindParameter(std::string_view name) const;

    // The parameter values when the decoded path segments match.
    std::optional<RouteValues> Match(const std::vector<std::string>& pathSegments) const;

    // Which of two templates that match the same path wins: negative when `left` is more
    // specific (literals before constrained parameters before plain ones before optional ones;
    // fewer segments first).
    static int ComparePrecedence(const RouteTemplate& left, const RouteTemplate& right);
    // Whether the two templates match exactly the same paths.
    static bool AreEquivalent(const RouteTemplate& left, const RouteTemplate& right);

    static bool SatisfiesConstraint(std::string_view value, Constraint constraint);

private:
    std::string text_;
    std::vector<Segment> segments_;
};

}  // namespace Velmora::Components
