#pragma once

#include <string>

#include "components/forms/FieldIdentifier.h"

namespace Velmora::Components {

// One failed rule: the field and the message shown for it.
struct ValidationResult {
    FieldIdentifier Field;
    std::string Message;
};

}  // namespace Velmora::Components
