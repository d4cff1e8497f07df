/*
 * Turns a severity into its display name; the returned views point at string literals and so never
 * dangle, and a value outside the enum reads as "None".
 */
#include "runtime/logging/LogLevel.h"

namespace Velmora::Runtime {

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Trace:
            return "Trace";
        case LogLevel::Debug:
            return "Debug";
        case LogLevel::Information:
            return "Information";
        case LogLevel::Warning:
            return "Warning";
        case LogLevel::Error:
            return "Error";
        case LogLevel::Critical:
            return "Critical";
        case LogLevel::None:
            break;
    }
    return "None";
}

}  // namespace Velmora::Runtime
