#pragma once

#include <span>
#include <string>
#include <string_view>

#include "components/localization/CultureInfo.h"
#include "components/localization/FormatArgument.h"

namespace Velmora::Components {

// Fills the placeholders of a format text: "{0}" is the first argument, "{1}" the second, and
// "{{" / "}}" are literal braces. Numbers are written for `culture`. Throws
// Runtime::FormatException for an unbalanced brace, a placeholder that is not a plain index, or
// an index without an argument.
class CompositeFormat {
public:
    static std::string Format(std::string_view format, std::span<const FormatArgument> arguments,
                              const CultureInfo& culture = CultureInfo::CurrentCulture());
};

}  // namespace Velmora::Components
