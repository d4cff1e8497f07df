#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Velmora::UI::Shared::Models {

// One language the UI can be shown in. A value: equal when all four members are equal; copy it
// and change a member to derive another, or unpack it with structured bindings.
struct SupportedCulture {
    std::string Code;         // BCP 47 name, also the name of the platform culture
    std::string NativeName;   // the language's name in that language
    std::string EnglishName;  // the language's name in English
    bool IsRtl = false;       // written right to left

    friend bool operator==(const SupportedCulture&, const SupportedCulture&) = default;

    // "SupportedCulture { Code = ar, NativeName = ..., EnglishName = Arabic, IsRtl = True }"
    std::string ToString() const;
};

}  // namespace Velmora::UI::Shared::Models

template <>
struct std::hash<Velmora::UI::Shared::Models::SupportedCulture> {
    std::size_t operator()(const Velmora::UI::Shared::Models::SupportedCulture& culture) const;
};
