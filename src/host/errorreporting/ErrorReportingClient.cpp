/*
 * Turns each capture into one JSON text on the calling thread, then queues it for a single worker
 * that writes it to the log and sends it. Two locks split the shared state and are never held
 * together: scopeMutex_ guards the user and the breadcrumbs, queueMutex_ the queue and its two
 * flags. Options, transport and session id are fixed before the worker starts, so they are read
 * without a lock. A user or breadcrumb must be set before a capture to appear in it.
 */
#include "host/errorreporting/ErrorReportingClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <boost/core/demangle.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <random>
#include <system_error>
#include <typeinfo>

#include "host/errorreporting/SecretScrubber.h"
#include "runtime/io/XdgFolders.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "runtime/text/Guid.h"

namespace Velmora::Host::ErrorReporting {

namespace {

std::string NowText() {
    // Rounding down to milliseconds fixes the fraction at three digits, as in 12:34:56.789Z.
    const auto now =
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return fmt::format("{:%FT%T}Z", now);
}

std::string ExceptionType(const std::exception_ptr& exception) {
    try {
        // Rethrowing is the way to reach the object behind the pointer, which must not be null;
        // typeid on the caught reference then names the actual class, not std::exception.
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return boost::core::demangle(typeid(error).name());
    } catch (...) {
        return "unknown exception";
    }
}

boost::json::object ToJson(const ErrorReportingClient::Fields& fields) {
    boost::json::object object;
    for (const auto& [key, value] : fields) {
        // A key that names a secret hides its whole value; under other keys the value itself is
        // scrubbed.
        object[key] = SecretScrubber::NamesSecret(key) ? std::string(SecretScrubber::Redacted)
                                                       : SecretScrubber::Scrub(value);
    }
    return object;
}

boost::json::object ToJson(const ErrorReportingClient::Extras& extras) {
    boost::json::object object;
    for (const auto& [key, value] : extras) {
        if (SecretScrubber::NamesSecret(key)) {
            object[key] = std::string(SecretScrubber::Redacted);
        } else if (const bool* flag = std::get_if<bool>(&value)) {
            object[key] = *flag;
        } else {
            // With bool ruled out, the variant can only hold a string, so this get cannot throw.
            object[key] = SecretScrubber::Scrub(std::get<std::string>(value));
        }
    }
    return object;
}

void WriteAll(int file, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take only part of the text: if 60 of 100 bytes go out, the next round starts
        // at byte 60 with 40 left. An interrupted call is simply repeated.
        const auto result = ::write(file, text.data() + written, text.size() - written);
        if (result < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "writing the error log");
        }
        written += static_cast<std::size_t>(result);
    }
}

}  // namespace

ErrorReportingClient::ErrorReportingClient(ErrorReportingOptions options,
                                           std::shared_ptr<IErrorEventTransport> transport)
    : options_(std::move(options)), transport_(std::move(transport)) {
    if (options_.AutoSessionTracking) sessionId_ = Runtime::Guid::NewGuid().ToString();
    // Started last, because Work uses the queue, its lock and the options at once.
    worker_ = std::thread([this] { Work(); });
}

ErrorReportingClient::~ErrorReportingClient() {
    {
        std::lock_guard lock(queueMutex_);
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep. Events still queued are worked off before the join returns.
        stopping_ = true;
    }
    queueChanged_.notify_all();
    worker_.join();
}

void ErrorReportingClient::SetUser(std::optional<std::string> userId) {
    std::lock_guard lock(scopeMutex_);
    userId_ = std::move(userId);
}

std::optional<std::string> ErrorReportingClient::User() const {
    std::lock_guard lock(scopeMutex_);
    return userId_;
}

void ErrorReportingClient::AddBreadcrumb(std::string category, std::string message,
                                         ErrorLevel level) {
    std::lock_guard lock(scopeMutex_);
    breadcrumbs_.push_back({NowText(), std::move(category), SecretScrubber::Scrub(message), level});
    // The 101st breadcrumb pushes out the oldest, so the latest 100 remain.
    if (breadcrumbs_.size() > MaxBreadcrumbs) breadcrumbs_.pop_front();
}

void ErrorReportingClient::CaptureMessage(std::string message, ErrorLevel level, Fields tags,
                                          Extras extras) {
    Capture(level, {}, std::move(message), nullptr, std::move(tags), std::move(extras));
}

void ErrorReportingClient::CaptureException(std::exception_ptr exception, Fields tags,
                                            Extras extras) {
    Capture(ErrorLevel::Error, {}, {}, std::move(exception), std::move(tags), std::move(extras));
}

void ErrorReportingClient::CaptureEvent(ErrorLevel level, std::string category, std::string message,
                                        std::exception_ptr exception) {
    Capture(level, std::move(category), std::move(message), std::move(exception), {}, {});
}

void ErrorReportingClient::Capture(ErrorLevel level, std::string category, std::string message,
                                   std::exception_ptr exception, Fields tags, Extras extras) {
    try {
        // Decided before anything is built, so a dropped event costs next to nothing.
        if (!Sampled()) return;
        boost::json::object event;
        event["event_id"] = Runtime::Guid::NewGuid().ToString();
        event["timestamp"] = NowText();
        event["level"] = ToText(level);
        if (!category.empty()) event["logger"] = category;
        if (!message.empty()) event["message"] = SecretScrubber::Scrub(message);
        if (exception) {
            boost::json::object thrown;
            if (options_.AttachStacktrace) thrown["type"] = ExceptionType(exception);
            thrown["value"] = SecretScrubber::Scrub(Runtime::ExceptionMessage(exception));
            event["exception"] = std::move(thrown);
        }
        event["tags"] = ToJson(tags);
        event["extra"] = ToJson(extras);
        event["release"] = options_.Release;
        event["environment"] = options_.Environment;
        if (!sessionId_.empty()) event["session"] = sessionId_;
        {
            // The event takes a snapshot here: a user or breadcrumb that changes while it waits in
            // the queue does not alter it.
            std::lock_guard lock(scopeMutex_);
            if (userId_ && options_.SendDefaultPii) event["user"] = {{"id", *userId_}};
            boost::json::array crumbs;
            for (const auto& crumb : breadcrumbs_) {
                crumbs.push_back({{"timestamp", crumb.Timestamp},
                                  {"category", crumb.Category},
                                  {"message", crumb.Message},
                                  {"level", ToText(crumb.Level)}});
            }
            event["breadcrumbs"] = std::move(crumbs);
        }
        // The work owns its finished text and borrows only the client, which outlives it because
        // the destructor joins the worker. Logging comes first, so a failed send still leaves the
        // event in the log.
        Enqueue([this, text = boost::json::serialize(event)] {
            AppendToLog(text);
            if (transport_ && !options_.Endpoint.empty()) transport_->Send(text);
        });
    } catch (...) {
        // Reporting must never fail the code that reports.
    }
}

bool ErrorReportingClient::Sampled() const {
    if (options_.SampleRate >= 1.0) return true;
    // One generator per thread lets captures draw at the same time without a lock.
    thread_local std::mt19937 random{std::random_device{}()};
    // The draw lies in [0, 1): a rate of 0.25 keeps about one event in four, and a rate of 0 keeps
    // none.
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < options_.SampleRate;
}

void ErrorReportingClient::Enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(work));
    }
    // Flush callers and the worker wait on the same condition, so waking just one could wake the
    // wrong one.
    queueChanged_.notify_all();
}

void ErrorReportingClient::Flush() {
    std::unique_lock lock(queueMutex_);
    // An empty queue is not enough: the last event may already be taken out but still be in the
    // works, which busy_ shows.
    queueChanged_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ErrorReportingClient::Work() {
    std::unique_lock lock(queueMutex_);
    while (true) {
        queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Leaves only when stopping with nothing queued; while events remain, stopping does not
        // end the loop.
        if (queue_.empty()) return;
        auto work = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // Unlocked while the work runs, so that captures can queue more events during a slow write
        // or send.
        lock.unlock();
        try {
            work();
        } catch (...) {
            // A full disk or an unreachable service loses this event only.
        }
        lock.lock();
        busy_ = false;
        queueChanged_.notify_all();
    }
}

void ErrorReportingClient::AppendToLog(const std::string& line) {
    if (options_.LogFile.empty()) return;
    Runtime::XdgFolders::EnsurePrivateFolder(options_.LogFile.parent_path());
    std::error_code error;
    const auto size = std::filesystem::file_size(options_.LogFile, error);
    // The 1 is the line break. With a limit of 1048576, a file of 1048000 bytes and a line of 600
    // make 1048601, so the file is rotated first. If the size cannot be read, as before the first
    // write, nothing is rotated.
    if (!error && size + line.size() + 1 > options_.MaxLogBytes) {
        // Replaces an earlier ".1" file. A failed rename is ignored, and the line then goes to the
        // current file.
        std::filesystem::rename(options_.LogFile, options_.LogFile.string() + ".1", error);
    }
    const int file =
        ::open(options_.LogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0) throw std::system_error(errno, std::generic_category(), "opening the error log");
    try {
        WriteAll(file, line + "\n");
    } catch (...) {
        ::close(file);
        // Passed on after closing the file, so that Work drops the event and the transport is not
        // called for it.
        throw;
    }
    ::close(file);
}

}  // namespace Velmora::Host::ErrorReporting
