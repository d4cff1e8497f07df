/*
 * Adapts the pages' reporting interface to the client, translating the level and moving the texts
 * on without changing them.
 */
#pragma once

#include <memory>

#include "host/errorreporting/ErrorReportingClient.h"
#include "ui/pages/events/IErrorMessageReporter.h"

namespace Velmora::Host::ErrorReporting {

// Hands the pages' message reports to the error-reporting client.
class ErrorMessageReporter final
    : public UI::Shared::Components::InAppEvents::IErrorMessageReporter {
public:
    explicit ErrorMessageReporter(std::shared_ptr<ErrorReportingClient> client)
        : client_(std::move(client)) {}

    void CaptureMessage(std::string message, Level level, Fields tags, Extras extras) override {
        // Only Warning keeps its severity; any other page level is reported as Info. The client is
        // used unchecked, so it must not be null.
        client_->CaptureMessage(std::move(message),
                                level == Level::Warning ? ErrorLevel::Warning : ErrorLevel::Info,
                                std::move(tags), std::move(extras));
    }

private:
    std::shared_ptr<ErrorReportingClient> client_;
};

}  // namespace Velmora::Host::ErrorReporting
