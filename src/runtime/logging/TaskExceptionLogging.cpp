/*
 * Sends unobserved task exceptions to the log through one logger, created up front and owned by
 * the installed handler, so the factory reference is not kept.
 */
#include "runtime/logging/TaskExceptionLogging.h"

#include "runtime/tasks/Task.h"

namespace Velmora::Runtime {

void InstallTaskExceptionLogging(ILoggerFactory& loggerFactory) {
    std::shared_ptr<ILogger<>> logger = loggerFactory.CreateLogger(kBackgroundWorkLogCategory);
    SetUnobservedTaskExceptionHandler(
        [logger = std::move(logger)](std::string_view what, std::exception_ptr exception) {
            logger->LogError(std::move(exception), "Background work {What} failed", what);
        });
}

}  // namespace Velmora::Runtime
