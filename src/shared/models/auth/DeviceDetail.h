#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Models::Auth {

// Description of this device and of the application, sent inside every sign-in and refresh body.
struct DeviceDetail {
    std::string Platform;
    std::string Model;
    std::string Manufacturer;
    std::string DeviceType;
    std::string Idiom;
    std::string OSVersion;
    std::string AppName;
    std::string AppVersion;
    std::string AppBuild;
};
BOOST_DESCRIBE_STRUCT(DeviceDetail, (),
                      (Platform, Model, Manufacturer, DeviceType, Idiom, OSVersion, AppName,
                       AppVersion, AppBuild))

}  // namespace Velmora::Shared::Models::Auth
