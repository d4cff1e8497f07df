#pragma once

#include <boost/describe/class.hpp>

#include <string>

namespace Velmora::Shared::Services {

// Answer of the persona-prompting toggle: a new access token that carries the changed setting.
struct UpdatePersonaPromptingEnabledResponse {
    std::string AccessToken;
};
BOOST_DESCRIBE_STRUCT(UpdatePersonaPromptingEnabledResponse, (), (AccessToken))

}  // namespace Velmora::Shared::Services
