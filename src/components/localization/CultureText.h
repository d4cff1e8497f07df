#pragma once

#include <string>
#include <string_view>

#include "components/localization/CultureInfo.h"

namespace Velmora::Components {

// Letter case and order of UTF-8 text by the rules of a culture (ICU), by default the current
// culture: Turkish maps "I" to "ı", German sorts "ä" with "a". For rules that must not depend on
// the culture use Runtime::TextCompare instead.
class CultureText {
public:
    static std::string ToLower(std::string_view text,
                               const CultureInfo& culture = CultureInfo::CurrentCulture());
    static std::string ToUpper(std::string_view text,
                               const CultureInfo& culture = CultureInfo::CurrentCulture());
    // Negative, zero or positive as `left` sorts before, with or after `right` in the
    // culture's collation.
    static int Compare(std::string_view left, std::string_view right,
                       const CultureInfo& culture = CultureInfo::CurrentCulture());
};

}  // namespace Velmora::Components
