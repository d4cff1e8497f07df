/*
 * Sorts log entries by level: low ones are dropped, middle ones leave a breadcrumb, and high ones
 * also become an event.
 */
#include "host/errorreporting/ErrorReportingLogSink.h"

#include "runtime/logging/LogEntry.h"

namespace Velmora::Host::ErrorReporting {

namespace {

ErrorLevel ToErrorLevel(Runtime::LogLevel level) {
    switch (level) {
        case Runtime::LogLevel::Trace:
        case Runtime::LogLevel::Debug:
            return ErrorLevel::Debug;
        case Runtime::LogLevel::Information:
            return ErrorLevel::Info;
        case Runtime::LogLevel::Warning:
            return ErrorLevel::Warning;
        case Runtime::LogLevel::Error:
            return ErrorLevel::Error;
        // Every level not named above counts as Fatal.
        default:
            return ErrorLevel::Fatal;
    }
}

}  // namespace

ErrorReportingLogSink::ErrorReportingLogSink(std::shared_ptr<ErrorReportingClient> client)
    : client_(std::move(client)) {}

void ErrorReportingLogSink::Write(const Runtime::LogEntry& entry) {
    if (entry.Level < BreadcrumbLevel) return;
    const auto level = ToErrorLevel(entry.Level);
    if (entry.Level >= EventLevel) {
        // Captured before its own breadcrumb is added, so the event carries the trail that led to
        // it and not itself; later events do show it.
        client_->CaptureEvent(level, entry.Category, entry.MessageTemplate, entry.Exception);
    }
    client_->AddBreadcrumb(entry.Category, entry.MessageTemplate, level);
}

}  // namespace Velmora::Host::ErrorReporting
