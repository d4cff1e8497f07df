#pragma once

#include "runtime/di/ServiceCollection.h"

namespace Velmora::Shared::Testing {

// The services that sign requests with the stored tokens and renew them, as the client composes
// them, with fake device facts and a fake sign-in notifier. The caller registers the token
// storage and the HTTP client factory.
void AddTokenAuthServices(Runtime::ServiceCollection& services);

}  // namespace Velmora::Shared::Testing
