#pragma once

#include <functional>
#include <string>

#include "runtime/tasks/Task.h"

namespace Velmora::Components {

// What an InputRadioGroup tells its radio buttons: the group's name, the text of its current
// value and how to choose another.
struct InputRadioContext {
    std::string GroupName;
    std::string CurrentValueText;
    std::function<Runtime::Task<>(std::string)> Select;
};

}  // namespace Velmora::Components
