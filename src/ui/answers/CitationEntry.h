#pragma once

#include <optional>
#include <string>

namespace Velmora::UI::Shared::Components::Chat {

// One distinct source of an answer, in order of first appearance.
struct CitationEntry {
    std::string Title;
    std::optional<int> PageNumber;
    std::string Quote;
    std::optional<int> ResourceId;
    std::optional<int> ResourceVersionId;

    friend bool operator==(const CitationEntry&, const CitationEntry&) = default;
};

}  // namespace Velmora::UI::Shared::Components::Chat
