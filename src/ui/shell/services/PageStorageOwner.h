#pragma once

#include <memory>
#include <string>

#include "components/interop/IJSRuntime.h"
#include "runtime/tasks/Task.h"

namespace Velmora::UI::Shared::Services {

// Ties what the page keeps in its session storage (the question a signed-out member asked and
// its thread) to one member: binding another member drops the items written under the previous
// one, and clearing drops them all. The sign-in path binds the member who signed in; logout
// clears. Page failures are passed on.
class PageStorageOwner {
public:
    explicit PageStorageOwner(std::shared_ptr<Velmora::Components::IJSRuntime> js);

    // Answers whether items of another member were dropped.
    Runtime::Task<bool> BindToUserAsync(std::string userId);
    Runtime::Task<> ClearAsync();

private:
    std::shared_ptr<Velmora::Components::IJSRuntime> js_;
};

}  // namespace Velmora::UI::Shared::Services
