#pragma once

#include <array>
#include <string_view>

namespace Velmora::Runtime {

struct JsonNameOverride {
    std::string_view Member;  // the C++ member name as described
    std::string_view Json;    // the name written and read in every mode
};

// Per-type JSON names for members whose name is not the camel-case (web) or declared (plain)
// form of the C++ name. Specialise it next to the type, at namespace scope:
//
//   template <>
//   struct Velmora::Runtime::JsonName<Velmora::Shared::TokenResponse> {
//       static constexpr JsonNameOverride Overrides[] = {{"AccessToken", "access_token"}};
//   };
//
// A name that matches no described member fails to compile.
template <class T>
struct JsonName {
    static constexpr std::array<JsonNameOverride, 0> Overrides{};
};

}  // namespace Velmora::Runtime
