#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/tasks/Event.h"
#include "runtime/tasks/Task.h"
#include "ui/shell/models/SupportedCulture.h"

namespace Velmora::UI::Shared::Services {

// The UI language of the whole process: which culture is current, the languages to choose from,
// and a notification when the language changed (raised on the thread that changed it; a
// component asks its dispatcher for a re-render and does not wait).
class ILocalizationService {
public:
    virtual ~ILocalizationService() = default;

    virtual std::string CurrentCulture() const = 0;
    virtual bool IsRightToLeft() const = 0;
    virtual const std::vector<Models::SupportedCulture>& SupportedCultures() const = 0;
    virtual Runtime::Event<>& OnCultureChanged() = 0;

    virtual Runtime::Task<> InitializeAsync() = 0;
    virtual Runtime::Task<> SetCultureAsync(std::string code) = 0;
    // Switches to the server's preferred language when it names another supported culture;
    // answers whether it switched.
    virtual Runtime::Task<bool> ApplyServerPreferenceAsync(std::optional<std::string> code) = 0;
};

}  // namespace Velmora::UI::Shared::Services
