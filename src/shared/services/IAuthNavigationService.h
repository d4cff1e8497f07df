#pragma once

#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// Takes the member to the login page of the page it belongs to.
class IAuthNavigationService {
public:
    virtual ~IAuthNavigationService() = default;

    virtual Runtime::Task<> NavigateToLoginAsync() = 0;
};

}  // namespace Velmora::Shared::Services
