#pragma once

#include <boost/describe/class.hpp>

#include <string>
#include <string_view>

#include "ui/shell/payloads/PayloadRecord.h"

namespace Velmora::UI::Shared::Payloads {

// Reports a click on a download link for another platform; posted with the web defaults.
struct DownloadClickBody {
    static constexpr std::string_view ShapeName = "DownloadClickBody";

    static constexpr std::string_view Windows = "windows";
    static constexpr std::string_view Android = "android";

    std::string platform;  // Windows or Android

    friend bool operator==(const DownloadClickBody&, const DownloadClickBody&) = default;
};
BOOST_DESCRIBE_STRUCT(DownloadClickBody, (), (platform))

}  // namespace Velmora::UI::Shared::Payloads
