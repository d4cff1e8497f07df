#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "shared/models/chat/MessageDTO.h"

namespace Velmora::UI::Shared::Components::Chat {

class ChatMessageItem;

// Which live item shows a message object: keys compared by identity and held weakly, items held
// weakly, so the table keeps neither a message nor an item alive. Safe from any thread.
class MessageItemRegistry {
public:
    using Message = Velmora::Shared::Models::Chat::MessageDTO;

    // Adds the entry, or replaces the one already there for that message: the newest item wins.
    void Register(const std::shared_ptr<Message>& message,
                  const std::shared_ptr<ChatMessageItem>& item);

    // The item registered for the message while both live; null otherwise.
    std::shared_ptr<ChatMessageItem> Find(const Message& message) const;

    std::size_t Size() const;

private:
    struct Entry {
        std::weak_ptr<Message> Key;
        std::weak_ptr<ChatMessageItem> Item;
    };

    void PurgeExpired();

    mutable std::mutex mutex_;
    std::unordered_map<const Message*, Entry> entries_;
    std::size_t purgeAt_ = 16;
};

}  // namespace Velmora::UI::Shared::Components::Chat
