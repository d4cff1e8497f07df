/*
 * Keeps reason and path apart and rebuilds the message after each change, as what() returns a
 * pointer into it. Steps arrive from the inside out: .createdAt, then [2], then .items.
 */
#include "runtime/json/JsonException.h"

namespace Velmora::Runtime {

JsonException::JsonException(std::string reason)
    : std::runtime_error(reason), reason_(std::move(reason)) {
    UpdateMessage();
}

void JsonException::PrependMember(std::string_view name) {
    std::string path;
    path.append(".").append(name).append(path_);
    path_ = std::move(path);
    UpdateMessage();
}

void JsonException::PrependIndex(std::size_t index) {
    std::string path;
    path.append("[").append(std::to_string(index)).append("]").append(path_);
    path_ = std::move(path);
    UpdateMessage();
}

void JsonException::UpdateMessage() {
    message_ = reason_ + " (at " + Path() + ")";
}

}  // namespace Velmora::Runtime
