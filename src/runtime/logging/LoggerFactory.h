#pragma once

#include <memory>
#include <string_view>

#include "runtime/logging/ILogSink.h"
#include "runtime/logging/ILogger.h"
#include "runtime/logging/ILoggerFactory.h"
#include "runtime/logging/LogLevel.h"

namespace Velmora::Runtime {

// The application's logger factory. An entry is written when its level reaches the minimum of
// its category (the rule with the longest matching category prefix, compared without regard
// to case, else the default minimum, Information) and then reaches every sink whose own
// minimum it meets. Sinks and rules may change at any time, also after loggers were made; the
// loggers keep the factory's state alive and may be used from any thread.
//
// Registered in the container as `services.AddSingleton<ILoggerFactory>(factory)`, which also
// makes every ILogger<T> resolvable.
class LoggerFactory : public ILoggerFactory {
public:
    LoggerFactory();

    using ILoggerFactory::CreateLogger;
    std::shared_ptr<ILogger<>> CreateLogger(std::string_view category) override;

    void AddSink(std::shared_ptr<ILogSink> sink, LogLevel minimumLevel = LogLevel::Trace);
    void RemoveSink(const std::shared_ptr<ILogSink>& sink);
    void SetMinimumLevel(LogLevel level);
    // For the categories starting with `categoryPrefix` ("Velmora::UI", "Velmora::Runtime::Http").
    void SetMinimumLevel(std::string_view categoryPrefix, LogLevel level);
    void Flush();

    class State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace Velmora::Runtime
