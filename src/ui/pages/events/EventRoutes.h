#pragma once

#include <string>

#include "web/Names.h"

namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026 {

// The addresses the event pages lead to, as absolute in-app paths.
class EventRoutes {
public:
    static std::string Start() { return "/" + std::string(Velmora::Names::Routes::Home); }
    static std::string Login() { return "/" + std::string(Velmora::Names::Routes::Login); }
    static std::string Event() { return "/" + std::string(Velmora::Names::Routes::AnnualMeeting); }
    static std::string ContestEntry() {
        return "/" + std::string(Velmora::Names::Routes::AnnualMeetingEnter);
    }
};

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
