#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Components {

// Binary data waiting to be fetched by the page, by an unguessable token. The page runtime adds
// an entry for each binary argument of a script call and removes it when the call ends; the
// host's scheme handler serves InteropProtocol::BinaryPathPrefix + token from here.
class BinaryDataRegistry {
public:
    struct Entry {
        std::shared_ptr<const std::vector<std::uint8_t>> Bytes;
        std::string ContentType;
    };

    // Returns the new entry's token (32 hexadecimal digits).
    std::string Add(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                    std::string contentType);
    std::optional<Entry> Find(std::string_view token) const;
    void Remove(std::string_view token);
    std::size_t Count() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace Velmora::Components
