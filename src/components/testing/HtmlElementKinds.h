#pragma once

#include <string_view>

namespace Velmora::Components::Testing {

// Elements that never have content or an end tag (`<br>`, `<input>`, ...).
bool IsVoidElement(std::string_view tag);

}  // namespace Velmora::Components::Testing
