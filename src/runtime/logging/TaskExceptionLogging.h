#pragma once

#include "runtime/logging/ILoggerFactory.h"

namespace Velmora::Runtime {

// The category under which failures of fire-and-forget work are logged.
inline constexpr const char* kBackgroundWorkLogCategory = "Velmora::Runtime::FireAndForget";

// Makes failures of fire-and-forget work (FireAndForget) error entries of the log, with the
// exception, instead of lines on standard error. Replaces any handler installed before.
void InstallTaskExceptionLogging(ILoggerFactory& loggerFactory);

}  // namespace Velmora::Runtime
