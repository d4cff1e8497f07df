#pragma once

#include <chrono>
#include <exception>
#include <string>

#include "runtime/logging/LogLevel.h"
#include "runtime/tasks/ExceptionMessage.h"

namespace Velmora::Runtime {

// One written log entry as every sink receives it.
struct LogEntry {
    std::chrono::system_clock::time_point Timestamp;
    LogLevel Level = LogLevel::Information;
    std::string Category;
    std::string MessageTemplate;   // as written, with its holes ("Loaded {Count} items")
    std::string Message;           // the template with its arguments filled in
    std::exception_ptr Exception;  // null when the entry carries none
};

}  // namespace Velmora::Runtime
