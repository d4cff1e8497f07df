/*
 * Gives a culture entry its readable text form and a hash for use as a key in unordered
 * containers.
 */
#include "ui/shell/models/SupportedCulture.h"

namespace Velmora::UI::Shared::Models {

std::string SupportedCulture::ToString() const {
    return "SupportedCulture { Code = " + Code + ", NativeName = " + NativeName +
           ", EnglishName = " + EnglishName + ", IsRtl = " + (IsRtl ? "True" : "False") + " }";
}

}  // namespace Velmora::UI::Shared::Models

// Mixes all four fields in a fixed order, starting from 17: the first step gives 17 * 31 = 527
// plus the code's hash. Overflow simply wraps, as std::size_t is unsigned.
std::size_t std::hash<Velmora::UI::Shared::Models::SupportedCulture>::operator()(
    const Velmora::UI::Shared::Models::SupportedCulture& culture) const {
    std::size_t hash = 17;
    auto combine = [&hash](std::size_t part) { hash = hash * 31 + part; };
    combine(std::hash<std::string>{}(culture.Code));
    combine(std::hash<std::string>{}(culture.NativeName));
    combine(std::hash<std::string>{}(culture.EnglishName));
    combine(std::hash<bool>{}(culture.IsRtl));
    return hash;
}
