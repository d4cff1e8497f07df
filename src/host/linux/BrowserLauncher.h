#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

#include "host/linux/IUriLauncher.h"

namespace Velmora::Host::Linux {

// At most `Launches` launches within any `Window`.
struct BrowserLaunchLimit {
    int Launches = 3;
    std::chrono::steady_clock::duration Window = std::chrono::seconds(10);
};

// The one way out to the system browser, for every view and page function: an https address
// without user information, asked for by the user (a link click or a new-window request from a
// user gesture, never a redirect, a script or a refresh), and not more often than the limit
// allows. Call on the UI thread.
class BrowserLauncher {
public:
    enum class Outcome { Launched, NotHttps, HasUserInformation, NotFromTheUser, TooMany };

    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit BrowserLauncher(std::shared_ptr<IUriLauncher> launcher, BrowserLaunchLimit limit = {},
                             Clock clock = std::chrono::steady_clock::now);

    // Opens `uri` when `fromUser` and the address and the limit allow it.
    Outcome Open(std::string_view uri, bool fromUser);

    // An https address with a host and without user information ("https://user@host/").
    static bool IsOpenable(std::string_view uri);

private:
    bool TakeSlot();

    std::shared_ptr<IUriLauncher> launcher_;
    BrowserLaunchLimit limit_;
    Clock clock_;
    std::deque<std::chrono::steady_clock::time_point> recent_;
};

}  // namespace Velmora::Host::Linux
