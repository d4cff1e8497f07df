#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/tasks/Task.h"

namespace Velmora::Host::Linux {

// Lets the user choose one of the saved user names.
class ICredentialChooser {
public:
    virtual ~ICredentialChooser() = default;

    // The index of the chosen user name; nothing when the user dismissed the choice.
    virtual Runtime::Task<std::optional<std::size_t>> ChooseAsync(
        std::vector<std::string> usernames) = 0;
};

}  // namespace Velmora::Host::Linux
