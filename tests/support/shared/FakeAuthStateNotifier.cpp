/*
 * Counts each notification before running the handler, so a handler reading the count finds its
 * own included.
 */
#include "support/shared/FakeAuthStateNotifier.h"

namespace Velmora::Shared::Testing {

Runtime::Task<> FakeAuthStateNotifier::NotifyAuthenticationStateChangedAsync() {
    ++count_;
    return handler_ ? handler_() : Runtime::CompletedTask();
}

}  // namespace Velmora::Shared::Testing
