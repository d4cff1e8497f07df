#pragma once

#include <memory>

#include "shared/services/IWindowServices.h"

namespace Velmora::Shared::Services {

// The account website's tasks that open in native pages above the app's page.
enum class AccountPage { ForgotPassword, ForgotUsername, Register };

// Makes a new native page for an account task, to be pushed through IWindowServices.
class IAccountPageFactory {
public:
    virtual ~IAccountPageFactory() = default;
    virtual std::shared_ptr<INativePage> Create(AccountPage page) = 0;
};

}  // namespace Velmora::Shared::Services
