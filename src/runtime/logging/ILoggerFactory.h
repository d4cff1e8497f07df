#pragma once

#include <memory>
#include <string_view>

#include "runtime/di/TypeName.h"
#include "runtime/logging/ILogger.h"

namespace Velmora::Runtime {

// Makes the loggers of named categories. An implementation that overrides CreateLogger should
// add `using ILoggerFactory::CreateLogger;` to keep the typed form visible.
class ILoggerFactory {
public:
    virtual ~ILoggerFactory() = default;

    virtual std::shared_ptr<ILogger<>> CreateLogger(std::string_view category) = 0;

    template <class TCategory>
    std::shared_ptr<ILogger<TCategory>> CreateLogger() {
        return std::make_shared<ILogger<TCategory>>(CreateLogger(TypeName<TCategory>()));
    }
};

}  // namespace Velmora::Runtime
