/*
 * Stores shared byte buffers under random tokens until they are removed. One mutex guards the map
 * in each method, while tokens are made before it is taken.
 */
#include "components/interop/BinaryDataRegistry.h"

#include <random>

namespace Velmora::Components {

namespace {

std::string NewToken() {
    // Each thread has its own device, so drawing numbers needs no lock.
    static thread_local std::random_device device;
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (int word = 0; word < 4; ++word) {
        // Four 32-bit words give eight digits each, lowest four bits first: 0x1234ABCD becomes
        // "dcba4321".
        std::uint32_t bits = device();
        for (int nibble = 0; nibble < 8; ++nibble)
            token.push_back(digits[(bits >> (nibble * 4)) & 0xF]);
    }
    return token;
}

}  // namespace

std::string BinaryDataRegistry::Add(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                    std::string contentType) {
    std::string token = NewToken();
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(token, Entry{std::move(bytes), std::move(contentType)});
    return token;
}

std::optional<BinaryDataRegistry::Entry> BinaryDataRegistry::Find(std::string_view token) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(token);
    if (found == entries_.end()) return std::nullopt;
    // The caller gets a copy that shares ownership of the bytes, so they stay valid if the entry
    // is removed meanwhile.
    return found->second;
}

void BinaryDataRegistry::Remove(std::string_view token) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(token);
    // An unknown token is ignored, so removing twice does no harm.
    if (found != entries_.end()) entries_.erase(found);
}

std::size_t BinaryDataRegistry::Count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace Velmora::Components
