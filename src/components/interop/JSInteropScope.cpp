/*
 * Keeps the scopes as a linked stack per thread: a scope remembers the one before it and restores
 * it when destroyed, so scopes must end in reverse order on their own thread.
 */
#include "components/interop/JSInteropScope.h"

#include <stdexcept>

namespace Velmora::Components {

namespace {
thread_local JSInteropScope* current = nullptr;
}

JSInteropScope::JSInteropScope(IJSRuntime& runtime) : runtime_(runtime), outer_(current) {
    current = this;
}

JSInteropScope::~JSInteropScope() {
    current = outer_;
}

IJSRuntime& JSInteropScope::Current() {
    if (!current) {
        throw std::logic_error(
            "Script references can only be converted as arguments or results of a script call");
    }
    return current->runtime_;
}

void JSInteropScope::AddBinaryToken(std::string token) {
    // Outside any scope the token is dropped silently.
    if (current) current->binaryTokens_.push_back(std::move(token));
}

}  // namespace Velmora::Components
