#pragma once

#include <fmt/core.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/di/TypeName.h"
#include "runtime/logging/LogLevel.h"

namespace Velmora::Runtime {

// Fills the holes of a message template with the arguments in order. A hole is `{}` or a named
// `{UserId}` (names only document the argument; every hole takes the next argument), optionally
// with an alignment `{Name,8}` / `{Name,-8}` or fmt format options `{Elapsed:.2f}`. `{{` and `}}`
// are literal braces. A template that does not fit its arguments still yields a message.
std::string FormatLogMessage(std::string_view messageTemplate, fmt::format_args arguments);

template <class TCategory = void>
class ILogger;

class ILoggerFactory;

// Writes entries of one category. Implementations decide in IsEnabled and Write; callers use
// the Log* helpers, which format only when the level is enabled:
//
//     logger->LogInformation("Loaded {Count} resources", resources.size());
//     catch (...) { logger->LogError(std::current_exception(), "Upload of {File} failed", name); }
template <>
class ILogger<void> {
public:
    virtual ~ILogger() = default;

    virtual bool IsEnabled(LogLevel level) const = 0;
    virtual void Write(LogLevel level, std::string_view messageTemplate, std::string message,
                       std::exception_ptr exception) = 0;

    template <class... TArgs>
    void Log(LogLevel level, std::exception_ptr exception, std::string_view messageTemplate,
             const TArgs&... args) {
        if (!IsEnabled(level)) return;
        Write(level, messageTemplate,
              FormatLogMessage(messageTemplate, fmt::make_format_args(args...)),
              std::move(exception));
    }
    template <class... TArgs>
    void Log(LogLevel level, std::string_view messageTemplate, const TArgs&... args) {
        Log(level, std::exception_ptr(), messageTemplate, args...);
    }

    template <class... TArgs>
    void LogTrace(std::string_view messageTemplate, const TArgs&... args) {
        Log(LogLevel::Trace, messageTemplate, args...);
    }
    template <class... TArgs>
    void LogTrace(std::exception_ptr exception, std::string_view messageTemplate,
                  const TArgs&... args) {
        Log(LogLevel::Trace, std::move(exception), messageTemplate, args...);
    }
    template <class... TArgs>
    void LogDebug(std::string_view messageTemplate, const TArgs&... args) {
        Log(LogLevel::Debug, messageTemplate, args...);
    }
    template <class... TArgs>
    void LogDebug(std::exception_ptr exception, std::string_view messageTemplate,
                  const TArgs&... args) {
        Log(LogLevel::Debug, std::move(exception), messageTemplate, args...);
    }
    template <class... TArgs>
    void LogInformation(std::string_view messageTemplate, const TArgs&... args) {
        Log(LogLevel::Information, messageTemplate, args...);
    }
    template <class... TArgs>
    void LogInformation(std::exception_ptr exception, std::string_view messageTemplate,
                        const TArgs&... args) {
        Log(LogLevel::Information, std::move(exception), messageTemplate, args...);
    }
    template <class... TArgs>
    void LogWarning(std::string_view messageTemplate, const TArgs&... args) {
        Log(LogLevel::Warning, messageTemplate, args...);
    }
    template <class... TArgs>
    void LogWarning(std::exception_ptr exception, std::string_view messageTemplate,
                    const TArgs&... args) {
        Log(LogLevel::Warning, std::move(exception), messageTemplate, args...);
    }
    template <class... TArgs>
    void LogError(std::string_view messageTemplate, const TArgs&... args) {
        Log(LogLevel::Error, messageTemplate, args...);
    }
    template <class... TArgs>
    void LogError(std::exception_ptr exception, std::string_view messageTemplate,
                  const TArgs&... args) {
        Log(LogLevel::Error, std::move(exception), messageTemplate, args...);
    }
    template <class... TArgs>
    void LogCritical(std::string_view messageTemplate, const TArgs&... args) {
        Log(LogLevel::Critical, messageTemplate, args...);
    }
    template <class... TArgs>
    void LogCritical(std::exception_ptr exception, std::string_view messageTemplate,
                     const TArgs&... args) {
        Log(LogLevel::Critical, std::move(exception), messageTemplate, args...);
    }
};

// The logger of the category named after TCategory ("Velmora::UI::Chat::Chat"), as classes
// receive it by injection: the container serves ILogger<T> for every T once an ILoggerFactory
// is registered.
template <class TCategory>
class ILogger final : public ILogger<void> {
public:
    explicit ILogger(std::shared_ptr<ILogger<void>> inner) : inner_(std::move(inner)) {}

    bool IsEnabled(LogLevel level) const override { return inner_->IsEnabled(level); }
    void Write(LogLevel level, std::string_view messageTemplate, std::string message,
               std::exception_ptr exception) override {
        inner_->Write(level, messageTemplate, std::move(message), std::move(exception));
    }

    template <class TProvider>
    static std::shared_ptr<ILogger> ResolveUnregistered(TProvider& provider);

private:
    std::shared_ptr<ILogger<void>> inner_;
};

}  // namespace Velmora::Runtime

#include "runtime/logging/ILoggerFactory.h"

template <class TCategory>
template <class TProvider>
std::shared_ptr<Velmora::Runtime::ILogger<TCategory>>
Velmora::Runtime::ILogger<TCategory>::ResolveUnregistered(TProvider& provider) {
    auto factory = provider.template GetService<ILoggerFactory>();
    return factory ? factory->template CreateLogger<TCategory>() : nullptr;
}
