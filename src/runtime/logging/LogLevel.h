#pragma once

#include <string_view>

namespace Velmora::Runtime {

// Severity of a log entry, lowest first. None only appears in filters, to silence a category.
enum class LogLevel { Trace, Debug, Information, Warning, Error, Critical, None };

std::string_view LogLevelName(LogLevel level);

}  // namespace Velmora::Runtime
