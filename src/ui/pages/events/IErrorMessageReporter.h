#pragma once

#include <map>
#include <string>

namespace Velmora::UI::Shared::Components::InAppEvents {

// The error reporter as the pages see it: one message event with its level, tags and extras.
// The host hands it to its error-reporting client.
class IErrorMessageReporter {
public:
    enum class Level { Info, Warning };
    using Fields = std::map<std::string, std::string>;

    virtual ~IErrorMessageReporter() = default;
    virtual void CaptureMessage(std::string message, Level level, Fields tags, Fields extras) = 0;
};

}  // namespace Velmora::UI::Shared::Components::InAppEvents
