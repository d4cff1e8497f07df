#pragma once

#include <atomic>
#include <functional>

#include "shared/services/IAuthStateNotifier.h"

namespace Velmora::Shared::Testing {

// Counts notifications; an optional handler runs on each one (for example to read the token
// again, as the real provider does) and its task becomes the notification's task.
class FakeAuthStateNotifier : public Services::IAuthStateNotifier {
public:
    Runtime::Task<> NotifyAuthenticationStateChangedAsync() override;

    int NotificationCount() const { return count_.load(); }
    void SetHandler(std::function<Runtime::Task<>()> handler) { handler_ = std::move(handler); }

private:
    std::atomic<int> count_{0};
    std::function<Runtime::Task<>()> handler_;
};

}  // namespace Velmora::Shared::Testing
