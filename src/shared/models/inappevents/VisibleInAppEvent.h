#pragma once

#include <boost/describe/class.hpp>

#include <string>

#include "runtime/text/DateTime.h"
#include "shared/models/inappevents/InAppEventState.h"

namespace Velmora::Shared::Models::InAppEvents {

// One event page the user can open from the navigation.
struct VisibleInAppEvent {
    std::string Key;
    std::string RouteSlug;
    std::string NavLabelResxKey;
    Runtime::DateTime MenuHideUtc;  // from then on the event is no longer listed
    InAppEventState State = InAppEventState::Active;
};
BOOST_DESCRIBE_STRUCT(VisibleInAppEvent, (), (Key, RouteSlug, NavLabelResxKey, MenuHideUtc, State))

}  // namespace Velmora::Shared::Models::InAppEvents
