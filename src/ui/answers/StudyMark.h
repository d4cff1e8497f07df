#pragma once

#include <cstdint>

namespace Velmora::UI::Shared::Components::Chat {

// A study card's grade: not graded yet, known, or to come back in the review pass.
enum class StudyMark : std::int32_t { None = 0, Known = 1, Review = 2 };

}  // namespace Velmora::UI::Shared::Components::Chat
