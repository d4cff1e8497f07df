#pragma once

#include "runtime/logging/LogEntry.h"

namespace Velmora::Runtime {

// Receives the entries a LoggerFactory lets through to it (the console, a file, the error
// reporter). Write may be called from several threads at once and should not throw; a sink
// that throws loses that entry only.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
    virtual void Flush() {}
};

}  // namespace Velmora::Runtime
