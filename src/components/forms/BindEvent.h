#pragma once

namespace Velmora::Components {

// Which page event carries a text input's new value to the component: "change" (when the
// field loses focus or Enter is pressed) or "input" (every keystroke).
enum class BindEvent { Change, Input };

}  // namespace Velmora::Components
