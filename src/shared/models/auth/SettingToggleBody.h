#pragma once

#include <boost/describe/class.hpp>

namespace Velmora::Shared::Models::Auth {

// Body of both setting toggles: the requested state of the setting, made for each call.
struct SettingToggleBody {
    SettingToggleBody() = default;
    explicit SettingToggleBody(bool enabled) : Enabled(enabled) {}

    bool Enabled = false;
};
BOOST_DESCRIBE_STRUCT(SettingToggleBody, (), (Enabled))

}  // namespace Velmora::Shared::Models::Auth
