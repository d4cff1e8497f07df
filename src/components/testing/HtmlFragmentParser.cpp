/*
 * Turns a markup string into a list of DomNode trees in one forward pass. Run looks at the
 * character under position_ and hands over to ReadTag or ReadText; each consumes at least one
 * character, which is what ends the loop. Add hangs a node under the innermost element in open_
 * or, when that stack is empty, among the roots. Start tags push onto the stack and CloseElement
 * pops it, so nesting depends on it alone. Names keep their case.
 */
#include "components/testing/HtmlFragmentParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "components/testing/HtmlElementKinds.h"

namespace Velmora::Components::Testing {

namespace {

// Writes the code point as one to four UTF-8 bytes: the lead byte marks the length and each later
// byte carries six bits. 0xE9 becomes C3 A9, since 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
void AppendCodePoint(std::string& out, unsigned long code) {
    // Zero, surrogates and values past the Unicode range become the replacement character U+FFFD,
    // written as EF BF BD.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string DecodeReferences(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t end = text.find(';', i);
        // A semicolon more than ten characters away is not taken as the end of this reference, so
        // a name has at most nine characters. The ampersand in "a & b" stays literal.
        if (end == std::string_view::npos || end - i > 10) {
            out.push_back(text[i++]);
            continue;
        }
        std::string_view name = text.substr(i + 1, end - i - 1);
        bool decoded = true;
        if (name == "amp") {
            out += '&';
        } else if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name == "nbsp") {
            out += "\xC2\xA0";
        } else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits(name.substr(hex ? 2 : 1));
            try {
                // stoul throws when there are no digits, as in "&#x;", or when the number
                // overflows. That happens before AppendCodePoint runs, so nothing has been written
                // and the text can be kept as it stands.
                AppendCodePoint(out, std::stoul(digits, nullptr, hex ? 16 : 10));
            } catch (...) {
                decoded = false;
            }
        } else {
            decoded = false;
        }
        if (decoded) {
            i = end + 1;
        } else {
            // Only the ampersand is copied; the rest of an unknown reference is read again as
            // plain text, so "&copy;" comes out unchanged.
            out.push_back(text[i++]);
        }
    }
    return out;
}

class Parser {
public:
    explicit Parser(std::string_view html) : html_(html) {}

    std::vector<std::unique_ptr<DomNode>> Run() {
        while (position_ < html_.size()) {
            if (html_[position_] == '<') {
                ReadTag();
            } else {
                ReadText();
            }
        }
        return std::move(roots_);
    }

private:
    // The tree owns the node, while open_ keeps a raw pointer to it. The pointer survives growth
    // of roots_, because the vector moves the unique_ptrs and not the nodes they own.
    void Add(std::unique_ptr<DomNode> node, bool open) {
        DomNode* added = open_.empty() ? roots_.emplace_back(std::move(node)).get()
                                       : &open_.back()->Append(std::move(node));
        if (open) open_.push_back(added);
    }

    void ReadText() {
        std::size_t end = html_.find('<', position_);
        if (end == std::string_view::npos) end = html_.size();
        Add(std::make_unique<DomNode>(DomNode::Kind::Text,
                                      DecodeReferences(html_.substr(position_, end - position_))),
            false);
        position_ = end;
    }

    void ReadTag() {
        // Must be tested before the "<!" case below, which stops at the first '>' and would cut
        // short a comment that contains one.
        if (html_.compare(position_, 4, "<!--") == 0) {
            std::size_t end = html_.find("-->", position_ + 4);
            if (end == std::string_view::npos) end = html_.size();
            Add(std::make_unique<DomNode>(
                    DomNode::Kind::Comment,
                    std::string(html_.substr(position_ + 4, end - position_ - 4))),
                false);
            // For an unterminated comment, end is already the input's length, so end + 3 alone
            // would put position_ past the end.
            position_ = std::min(html_.size(), end + 3);
            return;
        }
        if (html_.compare(position_, 2, "<!") == 0 || html_.compare(position_, 2, "<?") == 0) {
            std::size_t end = html_.find('>', position_);
            position_ = end == std::string_view::npos ? html_.size() : end + 1;
            return;
        }
        if (html_.compare(position_, 2, "</") == 0) {
            std::size_t end = html_.find('>', position_);
            std::string name(Trim(html_.substr(
                position_ + 2,
                (end == std::string_view::npos ? html_.size() : end) - position_ - 2)));
            position_ = end == std::string_view::npos ? html_.size() : end + 1;
            CloseElement(name);
            return;
        }
        ++position_;
        std::string name = ReadName();
        // A '<' with no name after it is ordinary text: "a < b" gives the three text nodes "a ",
        // "<" and " b".
        if (name.empty()) {
            Add(std::make_unique<DomNode>(DomNode::Kind::Text, "<"), false);
            return;
        }
        auto element = std::make_unique<DomNode>(DomNode::Kind::Element, name);
        bool selfClosing = ReadAttributes(*element);
        bool open = !selfClosing && !IsVoidElement(name);
        // Taken before the move; the node keeps its heap address when its ownership passes to the
        // tree.
        DomNode& added = *element;
        Add(std::move(element), open);
        if (open && (name == "script" || name == "style")) ReadRawText(added, name);
    }

    // Takes everything up to the end tag as one undecoded text, so '<' and '&' in scripts and
    // styles have no special meaning. position_ is left on the end tag, which Run then reads to
    // close the element.
    void ReadRawText(DomNode& element, const std::string& name) {
        std::string close = "</" + name;
        std::size_t end = html_.find(close, position_);
        if (end == std::string_view::npos) end = html_.size();
        if (end > position_) {
            element.Append(std::make_unique<DomNode>(
                DomNode::Kind::Text, std::string(html_.substr(position_, end - position_))));
        }
        position_ = end;
    }

    bool ReadAttributes(DomNode& element) {
        while (position_ < html_.size()) {
            SkipSpaces();
            if (position_ >= html_.size()) return false;
            char c = html_[position_];
            if (c == '>') {
                ++position_;
                return false;
            }
            if (c == '/') {
                ++position_;
                SkipSpaces();
                if (position_ < html_.size() && html_[position_] == '>') {
                    ++position_;
                    return true;
                }
                continue;
            }
            std::string name = ReadName();
            if (name.empty()) {
                // Only '=' can get here, as spaces, '>' and '/' are handled above. Without this
                // step the loop would never advance.
                ++position_;
                continue;
            }
            SkipSpaces();
            std::string value;
            if (position_ < html_.size() && html_[position_] == '=') {
                ++position_;
                SkipSpaces();
                value = DecodeReferences(ReadAttributeValue());
            }
            // The first of duplicate attributes wins, and one without '=' is stored with an empty
            // value.
            if (!element.HasAttribute(name)) element.SetAttribute(name, value);
        }
        return false;
    }

    std::string_view ReadAttributeValue() {
        if (position_ >= html_.size()) return {};
        char quote = html_[position_];
        if (quote == '"' || quote == '\'') {
            std::size_t end = html_.find(quote, position_ + 1);
            if (end == std::string_view::npos) end = html_.size();
            std::string_view value = html_.substr(position_ + 1, end - position_ - 1);
            position_ = std::min(html_.size(), end + 1);
            return value;
        }
        std::size_t start = position_;
        // An unquoted value ends at a space or '>' but not at '/': with src=a/> the value is "a/"
        // and the tag does not count as self-closing.
        while (position_ < html_.size() &&
               !std::isspace(static_cast<unsigned char>(html_[position_])) &&
               html_[position_] != '>') {
            ++position_;
        }
        return html_.substr(start, position_ - start);
    }

    std::string ReadName() {
        std::size_t start = position_;
        while (position_ < html_.size()) {
            char c = html_[position_];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '/' || c == '=')
                break;
            ++position_;
        }
        return std::string(html_.substr(start, position_ - start));
    }

    void CloseElement(const std::string& name) {
        // Searches from the innermost element outwards and drops the match with everything opened
        // inside it. With div and span open, an end tag for div matches at i = 0 and empties the
        // stack.
        for (std::size_t i = open_.size(); i-- > 0;) {
            if (open_[i]->TagName() == name) {
                open_.resize(i);
                return;
            }
        }
    }

    void SkipSpaces() {
        while (position_ < html_.size() &&
               std::isspace(static_cast<unsigned char>(html_[position_]))) {
            ++position_;
        }
    }

    static std::string_view Trim(std::string_view text) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        return text;
    }

    // A view of the caller's text, which must stay alive while the parser runs.
    std::string_view html_;
    std::size_t position_ = 0;
    std::vector<std::unique_ptr<DomNode>> roots_;
    std::vector<DomNode*> open_;
};

}  // namespace

std::vector<std::unique_ptr<DomNode>> HtmlFragmentParser::Parse(std::string_view html) {
    return Parser(html).Run();
}

}  // namespace Velmora::Components::Testing
