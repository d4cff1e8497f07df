/*
 * Defines the severities of reported events and breadcrumbs, with the lower-case text each has in
 * the JSON.
 */
#pragma once

#include <string_view>

namespace Velmora::Host::ErrorReporting {

enum class ErrorLevel { Debug, Info, Warning, Error, Fatal };

constexpr std::string_view ToText(ErrorLevel level) {
    switch (level) {
        case ErrorLevel::Debug:
            return "debug";
        case ErrorLevel::Info:
            return "info";
        case ErrorLevel::Warning:
            return "warning";
        case ErrorLevel::Error:
            return "error";
        case ErrorLevel::Fatal:
            return "fatal";
    }
    // Reached only by a value cast from outside the enumerators.
    return "error";
}

}  // namespace Velmora::Host::ErrorReporting
