#include "ui/answers/MessageItemRegistry.h"

#include <algorithm>

namespace Velmora::UI::Shared::Components::Chat {

void MessageItemRegistry::Register(const std::shared_ptr<Message>& message,
                                   const std::shared_ptr<ChatMessageItem>& item) {
    std::lock_guard lock(mutex_);
    entries_[message.get()] = Entry{message, item};
    if (entries_.size() >= purgeAt_) PurgeExpired();
}

std::shared_ptr<ChatMessageItem> MessageItemRegistry::Find(const Message& message) const {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(&message);
    // An expired key means another object once lived at this address.
    if (found == entries_.end() || found->second.Key.expired()) return nullptr;
    return found->second.Item.lock();
}

std::size_t MessageItemRegistry::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// Drops the entries of messages that are gone; runs when the table has doubled since the last
// purge, so its cost spreads over the registrations.
void MessageItemRegistry::PurgeExpired() {
    std::erase_if(entries_, [](const auto& entry) { return entry.second.Key.expired(); });
    purgeAt_ = std::max<std::size_t>(16, entries_.size() * 2);
}

}  // namespace Velmora::UI::Shared::Components::Chat
