#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "components/testing/DomNode.h"

namespace Velmora::Components::Testing {

// Parses the fixed markup blocks components write (icons, static labels) into nodes: elements
// with attributes, texts with the common character references, comments, void elements and
// self-closing tags. It is lenient rather than a full HTML parser: unknown end tags are
// ignored and unclosed elements end with the block.
class HtmlFragmentParser {
public:
    static std::vector<std::unique_ptr<DomNode>> Parse(std::string_view html);
};

}  // namespace Velmora::Components::Testing
