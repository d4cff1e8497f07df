#pragma once

#include <memory>

#include "host/errorreporting/ErrorReportingClient.h"
#include "runtime/logging/ILogSink.h"

namespace Velmora::Host::ErrorReporting {

// Bridges the logging abstraction to the error reporter: entries of level Information and above
// become breadcrumbs, entries of level Error and above become events. Only the entry's message
// template goes along, never the values filled into it (which may carry server answers or
// credentials); an entry's exception goes along scrubbed.
class ErrorReportingLogSink final : public Runtime::ILogSink {
public:
    static constexpr Runtime::LogLevel BreadcrumbLevel = Runtime::LogLevel::Information;
    static constexpr Runtime::LogLevel EventLevel = Runtime::LogLevel::Error;

    explicit ErrorReportingLogSink(std::shared_ptr<ErrorReportingClient> client);

    void Write(const Runtime::LogEntry& entry) override;

private:
    std::shared_ptr<ErrorReportingClient> client_;
};

}  // namespace Velmora::Host::ErrorReporting
