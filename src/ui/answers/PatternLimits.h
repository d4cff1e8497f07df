#pragma once

#include <chrono>

namespace Velmora::UI::Shared::Components::Chat {

// The work limit of the patterns run over text from the server (answers, citations, study
// cards): a match that reaches it throws RegexMatchTimeoutException, and the caller shows the
// text as it stands instead of its cleaned, numbered or parsed form. Well-formed answers of the
// largest size the chat accepts stay far below it; only texts built to make a pattern
// backtrack reach it.
struct PatternLimits {
    static constexpr std::chrono::milliseconds ServerText{250};
};

}  // namespace Velmora::UI::Shared::Components::Chat
