/*
 * Parses a small CSS selector language and matches it against the test page's tree. The
 * constructor reads the text once, left to right, into alternatives_: one chain of compounds per
 * comma-separated part, in source order. Matching runs the other way, from the last compound of a
 * chain up through the element's parents. FindAll tries each descendant of a scope, while Matches
 * tests one element with no scope limit.
 */
#include "components/testing/ElementQuery.h"

#include <cctype>
#include <functional>
#include <stdexcept>

#include "components/testing/DomNode.h"

namespace Velmora::Components::Testing {

namespace {

bool IsNameChar(char c) {
    // The cast is needed because isalnum is undefined for negative char values. Bytes from 0x80 up
    // count as name characters, so UTF-8 names pass through whole.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A cursor over the selector text. It holds only a view, so it must not outlive the string.
class SelectorReader {
public:
    explicit SelectorReader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return position_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[position_]; }
    char Take() { return text_[position_++]; }
    bool SkipSpaces() {
        std::size_t start = position_;
        while (!AtEnd() && std::isspace(static_cast<unsigned char>(Peek()))) ++position_;
        return position_ != start;
    }
    std::string Name() {
        std::size_t start = position_;
        while (!AtEnd() && IsNameChar(Peek())) ++position_;
        if (start == position_) Fail("a name");
        return std::string(text_.substr(start, position_ - start));
    }
    // A quoted value runs to the next quote of the same kind, with no escapes, and may be empty;
    // an unquoted one must be a non-empty name.
    std::string Value() {
        char quote = Peek();
        if (quote != '"' && quote != '\'') return Name();
        ++position_;
        std::size_t end = text_.find(quote, position_);
        if (end == std::string_view::npos) Fail("a closing quote");
        std::string value(text_.substr(position_, end - position_));
        position_ = end + 1;
        return value;
    }
    [[noreturn]] void Fail(std::string_view expected) const {
        throw std::invalid_argument("selector \"" + std::string(text_) + "\": expected " +
                                    std::string(expected) + " at position " +
                                    std::to_string(position_));
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace

ElementQuery::ElementQuery(std::string_view selector) {
    SelectorReader reader(selector);
    Complex complex;
    Compound compound;
    bool compoundStarted = false;
    bool pendingChild = false;
    // Closes the compound being read. With none open it does nothing, so trailing spaces add no
    // empty compound.
    auto finishCompound = [&] {
        if (!compoundStarted) return;
        compound.ChildOfPrevious = pendingChild;
        complex.push_back(std::move(compound));
        compound = Compound();
        compoundStarted = false;
        pendingChild = false;
    };
    reader.SkipSpaces();
    while (!reader.AtEnd()) {
        char c = reader.Peek();
        if (c == '.') {
            reader.Take();
            compound.Classes.push_back(reader.Name());
            compoundStarted = true;
        } else if (c == '#') {
            reader.Take();
            // An id is kept as an attribute test, so #main and [id=main] match alike.
            compound.Attributes.push_back({"id", reader.Name()});
            compoundStarted = true;
        } else if (c == '[') {
            reader.Take();
            reader.SkipSpaces();
            // nullopt asks only that the attribute exists; [a=""] stores an empty string and so
            // needs an empty value.
            AttributeTest test{reader.Name(), std::nullopt};
            reader.SkipSpaces();
            if (reader.Peek() == '=') {
                reader.Take();
                reader.SkipSpaces();
                test.Value = reader.Value();
                reader.SkipSpaces();
            }
            if (reader.Peek() != ']') reader.Fail("']'");
            reader.Take();
            compound.Attributes.push_back(std::move(test));
            compoundStarted = true;
        } else if (c == '*') {
            reader.Take();
            compoundStarted = true;
        } else if (IsNameChar(c)) {
            // A type name can only open a compound: in .a[b]c the c is rejected here.
            if (compoundStarted) reader.Fail("a combinator");
            compound.Tag = reader.Name();
            compoundStarted = true;
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == ',') {
            // A space may be a combinator or just padding around > or a comma; only the next
            // character tells. In "a > b" this branch closes a and sets pendingChild, so b is
            // later stored with ChildOfPrevious true.
            reader.SkipSpaces();
            char next = reader.Peek();
            if (next == '>' || next == ',') {
                reader.Take();
                reader.SkipSpaces();
                if (!compoundStarted) reader.Fail("a selector before the combinator");
                finishCompound();
                if (next == '>') {
                    // Set after finishCompound, which clears the flag.
                    pendingChild = true;
                } else {
                    alternatives_.push_back(std::move(complex));
                    complex.clear();
                }
            } else {
                finishCompound();
            }
        } else {
            reader.Fail("a selector");
        }
    }
    // Rejects an empty selector, a trailing comma and a trailing >, but allows trailing spaces. It
    // also keeps each chain non-empty, which size() - 1 in the matching code relies on.
    if (!compoundStarted && (complex.empty() || pendingChild)) reader.Fail("a selector");
    finishCompound();
    alternatives_.push_back(std::move(complex));
}

bool ElementQuery::MatchesCompound(const DomNode& element, const Compound& compound) {
    if (!element.IsElement()) return false;
    if (!compound.Tag.empty() && element.TagName() != compound.Tag) return false;
    for (const auto& name : compound.Classes) {
        if (!element.HasClass(name)) return false;
    }
    for (const auto& test : compound.Attributes) {
        auto value = element.GetAttribute(test.Name);
        if (!value || (test.Value && *value != *test.Value)) return false;
    }
    return true;
}

// Matches the chain up to index last, with the element as its right end, by recursing leftwards.
// For a descendant join, ancestors are tried until the rest of the chain fits, so a nearer partial
// match doesn't hide a farther full one. The walk stops before scope, so the scope node can't
// stand for a compound.
bool ElementQuery::MatchesComplex(const DomNode& element, const Complex& complex, std::size_t last,
                                  const DomNode* scope) {
    if (!MatchesCompound(element, complex[last])) return false;
    if (last == 0) return true;
    bool childOnly = complex[last].ChildOfPrevious;
    for (const DomNode* ancestor = element.Parent(); ancestor && ancestor != scope;
         ancestor = ancestor->Parent()) {
        if (MatchesComplex(*ancestor, complex, last - 1, scope)) return true;
        if (childOnly) return false;
    }
    return false;
}

bool ElementQuery::Matches(const DomNode& element) const {
    for (const auto& complex : alternatives_) {
        if (MatchesComplex(element, complex, complex.size() - 1, nullptr)) return true;
    }
    return false;
}

std::vector<DomNode*> ElementQuery::FindAll(DomNode& scope) const {
    std::vector<DomNode*> found;
    std::function<void(DomNode&)> visit = [&](DomNode& node) {
        for (const auto& child : node.Children()) {
            for (const auto& complex : alternatives_) {
                if (MatchesComplex(*child, complex, complex.size() - 1, &scope)) {
                    found.push_back(child.get());
                    // One hit is enough; going on would list an element twice when several
                    // alternatives match it.
                    break;
                }
            }
            visit(*child);
        }
    };
    visit(scope);
    return found;
}

}  // namespace Velmora::Components::Testing
