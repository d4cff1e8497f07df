#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "host/errorreporting/ErrorLevel.h"
#include "host/errorreporting/ErrorReportingOptions.h"
#include "host/errorreporting/IErrorEventTransport.h"

namespace Velmora::Host::ErrorReporting {

// The client's error reporter. Captured exceptions and messages become events that carry the
// recent breadcrumbs, the user scope, tags and extras; every event goes to the local log file
// and, when an endpoint is configured, to the transport. Both happen on the client's own worker
// thread: capturing never blocks and never fails its caller.
//
// What leaves the process is kept free of credentials: the user scope holds an opaque user id
// only, and every text is passed through SecretScrubber.
class ErrorReportingClient {
public:
    using Fields = std::map<std::string, std::string>;
    // An extra is a text or a boolean, written as that JSON type.
    using ExtraValue = std::variant<std::string, bool>;
    using Extras = std::map<std::string, ExtraValue>;
    static constexpr std::size_t MaxBreadcrumbs = 100;

    // `transport` may be null (local log only); it is used only when options.Endpoint is set.
    ErrorReportingClient(ErrorReportingOptions options,
                         std::shared_ptr<IErrorEventTransport> transport);
    ~ErrorReportingClient();
    ErrorReportingClient(const ErrorReportingClient&) = delete;
    ErrorReportingClient& operator=(const ErrorReportingClient&) = delete;

    const ErrorReportingOptions& Options() const { return options_; }

    // The member events are attached to: an opaque id, or nullopt for nobody.
    void SetUser(std::optional<std::string> userId);
    std::optional<std::string> User() const;

    void AddBreadcrumb(std::string category, std::string message, ErrorLevel level);
    void CaptureMessage(std::string message, ErrorLevel level, Fields tags = {},
                        Extras extras = {});
    void CaptureException(std::exception_ptr exception, Fields tags = {}, Extras extras = {});
    // As CaptureException, with the message and category of a log entry.
    void CaptureEvent(ErrorLevel level, std::string category, std::string message,
                      std::exception_ptr exception);

    // Waits until the events captured so far are written (and sent).
    void Flush();

private:
    struct Breadcrumb {
        std::string Timestamp;
        std::string Category;
        std::string Message;
        ErrorLevel Level;
    };
    struct EventText;

    void Capture(ErrorLevel level, std::string category, std::string message,
                 std::exception_ptr exception, Fields tags, Extras extras);
    bool Sampled() const;
    void Enqueue(std::function<void()> work);
    void Work();
    void AppendToLog(const std::string& line);

    ErrorReportingOptions options_;
    std::shared_ptr<IErrorEventTransport> transport_;
    std::string sessionId_;

    mutable std::mutex scopeMutex_;
    std::optional<std::string> userId_;
    std::deque<Breadcrumb> breadcrumbs_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace Velmora::Host::ErrorReporting
