#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Services {

// Answer of the gamification toggle: a new access token that carries the changed setting.
struct UpdateGamificationEnabledResponse {
    std::string AccessToken;
};
BOOST_DESCRIBE_STRUCT(UpdateGamificationEnabledResponse, (), (AccessToken))

}  // namespace Velmora::Shared::Services
