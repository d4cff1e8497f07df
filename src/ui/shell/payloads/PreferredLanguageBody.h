#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// Saves the member's UI language on the server; posted with the web defaults.
struct PreferredLanguageBody {
    static constexpr std::string_view ShapeName = "PreferredLanguageBody";

    std::string PreferredLanguage;  // a supported culture code

    friend bool operator==(const PreferredLanguageBody&, const PreferredLanguageBody&) = default;
};
BOOST_DESCRIBE_STRUCT(PreferredLanguageBody, (), (PreferredLanguage))

}  // namespace Velmora::UI::Shared::Payloads
