/*
 * Checks an address and the origin of the request, then hands the address to the launcher without
 * waiting for the result. The checks run from address to user to rate limit, and the first that
 * fails decides the outcome.
 */
#include "host/linux/BrowserLauncher.h"

#include <string>

#include "host/linux/UriParts.h"

namespace Velmora::Host::Linux {

BrowserLauncher::BrowserLauncher(std::shared_ptr<IUriLauncher> launcher, BrowserLaunchLimit limit,
                                 Clock clock)
    : launcher_(std::move(launcher)), limit_(limit), clock_(std::move(clock)) {}

bool BrowserLauncher::IsOpenable(std::string_view uri) {
    const auto parts = UriParts::Parse(uri);
    return parts && parts->Scheme == "https" && !parts->Host.empty() && !parts->HasUserInfo;
}

BrowserLauncher::Outcome BrowserLauncher::Open(std::string_view uri, bool fromUser) {
    const auto parts = UriParts::Parse(uri);
    if (!parts || parts->Scheme != "https" || parts->Host.empty()) return Outcome::NotHttps;
    if (parts->HasUserInfo) return Outcome::HasUserInformation;
    if (!fromUser) return Outcome::NotFromTheUser;
    // Checked last because it records a launch: requests refused above use up no slot.
    if (!TakeSlot()) return Outcome::TooMany;
    std::string address(uri);
    Runtime::FireAndForget(launcher_->LaunchAsync(address),
                           "opening " + address + " in the browser");
    return Outcome::Launched;
}

bool BrowserLauncher::TakeSlot() {
    // With the defaults, launches at 0, 4 and 8 s refuse one at 9 s; at 10 s the first has expired
    // and a slot is free.
    const auto now = clock_();
    while (!recent_.empty() && now - recent_.front() >= limit_.Window) recent_.pop_front();
    if (static_cast<int>(recent_.size()) >= limit_.Launches) return false;
    recent_.push_back(now);
    return true;
}

}  // namespace Velmora::Host::Linux
