/*
 * Opens the address in a JSON payload through the launcher and answers with an empty string once
 * it is launched. Other outcomes become exceptions inside the coroutine, so they reach the caller
 * through the returned task.
 */
#include "host/linux/OpenExternalHandler.h"

#include <stdexcept>

#include "runtime/json/JsonSerializer.h"

namespace Velmora::Host::Linux {

namespace {

const char* RefusalText(BrowserLauncher::Outcome outcome) {
    switch (outcome) {
        case BrowserLauncher::Outcome::NotHttps:
            return "only https addresses open in the browser";
        case BrowserLauncher::Outcome::HasUserInformation:
            return "addresses with user information do not open";
        case BrowserLauncher::Outcome::NotFromTheUser:
            return "the user did not ask for it";
        case BrowserLauncher::Outcome::TooMany:
            return "too many addresses opened at once";
        case BrowserLauncher::Outcome::Launched:
            break;
    }
    return "";
}

Runtime::Task<std::string> Open(std::shared_ptr<BrowserLauncher> launcher, std::string payload) {
    const auto uri = Runtime::JsonSerializer::TryDeserialize<std::string>(payload, {});
    // Valid JSON of another type, such as 5 or an object, is refused here too.
    if (!uri) throw std::invalid_argument("the address must be a string");
    if (!launcher) throw std::runtime_error("this window cannot open the browser");
    const auto outcome = launcher->Open(*uri, /*fromUser=*/true);
    if (outcome != BrowserLauncher::Outcome::Launched)
        throw std::invalid_argument(RefusalText(outcome));
    co_return std::string();
}

}  // namespace

WebBridge::Handler OpenExternalHandler::Create(std::shared_ptr<BrowserLauncher> launcher) {
    return [launcher = std::move(launcher)](std::string payload) {
        // The coroutine gets its own share of the launcher, which stays alive even if the handler
        // is destroyed while the task exists.
        return Open(launcher, std::move(payload));
    };
}

}  // namespace Velmora::Host::Linux
