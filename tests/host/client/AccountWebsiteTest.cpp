/*
 * Tests two address rules: which address ends an account flow, and where the site's view may
 * navigate. Each test walks a table and prints the address that failed. The second passes the site
 * as a bare origin, the form Origin() returns in the first.
 */
#include <gtest/gtest.h>

#include "host/linux/NavigationPolicy.h"
#include "host/pages/AccountWebsite.h"

namespace Velmora::Host::Pages {
namespace {

using Linux::NavigationPolicy;
using enum Linux::NavigationVerdict;
using enum Linux::NavigationTarget;

TEST(AccountWebsiteTest, TheFlowEndsOnlyWhereTheEndOfFlowAddressBegins) {
    const AccountWebsite website{"https://account.example.org/"};
    const std::string end = website.EndOfFlowAddress();
    // The match ignores letter case and allows a query after the end address. The same address
    // inside another page's query does not count, nor does a shorter path such as /account/do.
    const std::pair<std::string, bool> cases[] = {
        {end, true},
        {"HTTPS://Account.Example.org/ACCOUNT/DONE", true},
        {end + "?status=ok", true},
        {"https://account.example.org/account/forgot-password?next=" + end, false},
        {"https://account.example.org/account/do", false},
        {"", false},
    };
    for (const auto& [reached, ends] : cases) {
        EXPECT_EQ(AccountWebsite::IsEndOfFlow(reached, end), ends) << reached;
    }
    EXPECT_EQ(website.Origin(), "https://account.example.org");
    // The trailing slash goes, but an explicit port stays.
    EXPECT_EQ(AccountWebsite{"http://127.0.0.1:5080/"}.Origin(), "http://127.0.0.1:5080");
}

TEST(AccountWebsiteTest, TheViewStaysOnTheSiteAndSendsOtherHttpsAddressesToTheBrowser) {
    const std::string site = "https://account.example.org";
    // Scheme and port count as well as the host: port 8443 goes to the browser, plain http is
    // refused.
    const struct {
        const char* Uri;
        Linux::NavigationTarget Target;
        Linux::NavigationVerdict Verdict;
    } cases[] = {
        {"https://account.example.org/account/register", CurrentView, Allow},
        {"https://account.example.org:8443/x", CurrentView, OpenInBrowser},
        {"https://user@account.example.org/x", CurrentView, Refuse},
        {"https://elsewhere.example/", CurrentView, OpenInBrowser},
        {"https://account.example.org/help", NewWindow, OpenInBrowser},
        {"http://account.example.org/", CurrentView, Refuse},
        {"javascript:alert(1)", CurrentView, Refuse},
        {"about:blank", CurrentView, Allow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NavigationPolicy::ForSiteView(c.Uri, c.Target, site), c.Verdict) << c.Uri;
    }
}

}  // namespace
}  // namespace Velmora::Host::Pages
