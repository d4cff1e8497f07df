#pragma once

#include <string_view>
#include <vector>

#include "ui/shell/models/SupportedCulture.h"

namespace Velmora::UI::Shared::Localization {

// The nine languages of the UI, in the order the language selector shows them. The first is the
// default; the ninth is the only one written right to left. Each has a text file of its own
// under resources/texts, named by its code.
class SupportedCultures {
public:
    // The same list object on every call, built once.
    static const std::vector<Models::SupportedCulture>& All();
    static const Models::SupportedCulture& Default();
    // The entry whose code equals `code` exactly, or null.
    static const Models::SupportedCulture* FindExact(std::string_view code);
    // The entry whose code equals `code` ignoring ASCII letter case, or null.
    static const Models::SupportedCulture* FindIgnoringCase(std::string_view code);
};

}  // namespace Velmora::UI::Shared::Localization
