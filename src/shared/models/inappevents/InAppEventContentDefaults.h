#pragma once

#include <optional>
#include <string_view>

#include "shared/models/inappevents/InAppEventContentDTO.h"

namespace Velmora::Shared::Models::InAppEvents {

// Built-in content for the one event page the client knows, used when the server has none.
class InAppEventContentDefaults {
public:
    // The event's key; also the contest key of its contest.
    static constexpr std::string_view EventKey = "zentra2026";

    // A new content object for the event key (compared ordinally, ignoring case), else none.
    static std::optional<InAppEventContentDTO> ForEvent(std::optional<std::string_view> eventKey);
};

}  // namespace Velmora::Shared::Models::InAppEvents
