#pragma once

#include <string_view>

namespace Velmora::UI::Chat {

// The texts inside an event item (type 1) of the streamed answer: its Text holds a JSON object
// whose kind member says what it is, for example
//   {"event":"progress","phase":"searching","payload":{"query":"..."}}
//   {"event":"final_text","text":"the whole answer"}
// The dev server writes them and the chat reads them; docs/component-protocol.md has the format.
struct ChatStreamFormat {
    static constexpr std::string_view EventKindMember = "event";
    static constexpr std::string_view ProgressKind = "progress";
    static constexpr std::string_view FinalTextKind = "final_text";
    static constexpr std::string_view PhaseMember = "phase";
    static constexpr std::string_view PayloadMember = "payload";
    static constexpr std::string_view FinalTextMember = "text";
};

}  // namespace Velmora::UI::Chat
