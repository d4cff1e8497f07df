#pragma once

#include <string>
#include <utility>

namespace Velmora::Components {

// A text looked up by key: usable wherever a std::string is, with the key it was looked up by
// and whether the resource had it (a missing key yields the key itself as the text).
class LocalizedString : public std::string {
public:
    LocalizedString(std::string name, std::string value, bool resourceNotFound)
        : std::string(std::move(value)),
          name_(std::move(name)),
          resourceNotFound_(resourceNotFound) {}

    const std::string& Name() const { return name_; }
    const std::string& Value() const { return *this; }
    bool ResourceNotFound() const { return resourceNotFound_; }

private:
    std::string name_;
    bool resourceNotFound_;
};

}  // namespace Velmora::Components
