#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Components::Testing {

class DomNode;

// A CSS selector of the subset tests use: type (or *), .class, #id, [attr], [attr=value] (value
// quoted or not), descendant (space) and child (>) combinators, and comma-separated lists.
// Throws std::invalid_argument for anything else.
class ElementQuery {
public:
    explicit ElementQuery(std::string_view selector);

    bool Matches(const DomNode& element) const;
    // Matching descendants of `scope` in document order.
    std::vector<DomNode*> FindAll(DomNode& scope) const;

private:
    struct AttributeTest {
        std::string Name;
        std::optional<std::string> Value;
    };
    struct Compound {
        std::string Tag;  // empty: any
        std::vector<std::string> Classes;
        std::vector<AttributeTest> Attributes;
        bool ChildOfPrevious = false;  // joined to the compound before it by '>'
    };
    using Complex = std::vector<Compound>;

    static bool MatchesCompound(const DomNode& element, const Compound& compound);
    static bool MatchesComplex(const DomNode& element, const Complex& complex, std::size_t last,
                               const DomNode* scope);

    std::vector<Complex> alternatives_;
};

}  // namespace Velmora::Components::Testing
