/*
 * Hands each address to the launcher as a request by the user and turns any outcome but a launch
 * into an exception naming the address and the reason.
 */
#include "host/services/ExternalLinkServiceDesktop.h"

#include <stdexcept>

namespace Velmora::Host::Services {

namespace {

const char* Reason(Linux::BrowserLauncher::Outcome outcome) {
    using enum Linux::BrowserLauncher::Outcome;
    switch (outcome) {
        case NotHttps:
            return "not an absolute https address";
        case HasUserInformation:
            return "the address carries user information";
        case NotFromTheUser:
            return "not asked for by the user";
        case TooMany:
            return "too many addresses opened at once";
        // OpenUrlAsync asks for a reason only when the outcome is not this one.
        case Launched:
            break;
    }
    return "refused";
}

}  // namespace

ExternalLinkServiceDesktop::ExternalLinkServiceDesktop(
    std::shared_ptr<Linux::BrowserLauncher> launcher)
    : launcher_(std::move(launcher)) {}

Runtime::Task<> ExternalLinkServiceDesktop::OpenUrlAsync(std::string url) {
    const auto outcome = launcher_->Open(url, /*fromUser=*/true);
    if (outcome != Linux::BrowserLauncher::Outcome::Launched) {
        throw std::invalid_argument("Cannot open '" + url + "': " + Reason(outcome));
    }
    // Makes this function a coroutine, so the throw above ends up in the returned task instead of
    // reaching the caller directly.
    co_return;
}

}  // namespace Velmora::Host::Services
