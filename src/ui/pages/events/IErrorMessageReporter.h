#pragma once

#include <map>
#include <string>
#include <variant>

namespace Velmora::UI::Shared::Components::InAppEvents {

// The error reporter as the pages see it: one message event with its level, tags and extras.
// The host hands it to its error-reporting client. Tags are texts; an extra is a text or a
// boolean, and reaches the report as that JSON type.
class IErrorMessageReporter {
public:
    enum class Level { Info, Warning };
    using Fields = std::map<std::string, std::string>;
    using ExtraValue = std::variant<std::string, bool>;
    using Extras = std::map<std::string, ExtraValue>;

    virtual ~IErrorMessageReporter() = default;
    virtual void CaptureMessage(std::string message, Level level, Fields tags, Extras extras) = 0;
};

}  // namespace Velmora::UI::Shared::Components::InAppEvents
