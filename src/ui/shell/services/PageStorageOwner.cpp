/*
 * Forwards binding and clearing to script functions of the page and keeps no record here of which
 * member is bound.
 */
#include "ui/shell/services/PageStorageOwner.h"

#include <stdexcept>
#include <utility>

#include "web/Names.h"

namespace Velmora::UI::Shared::Services {

PageStorageOwner::PageStorageOwner(std::shared_ptr<Velmora::Components::IJSRuntime> js)
    : js_(std::move(js)) {}

Runtime::Task<bool> PageStorageOwner::BindToUserAsync(std::string userId) {
    // Rejected before the script is called, so an empty id leaves the page's items as they were.
    if (userId.empty()) throw std::invalid_argument("a member is bound by a non-empty id");
    co_return co_await js_->InvokeAsync<bool>(Velmora::Names::ScriptFunctions::BindStorageToUser,
                                              userId);
}

Runtime::Task<> PageStorageOwner::ClearAsync() {
    co_await js_->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ClearStorage);
}

}  // namespace Velmora::UI::Shared::Services
