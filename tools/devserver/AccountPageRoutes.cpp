#include <httplib.h>

#include <string>

#include "devserver/DevServerOptions.h"
#include "devserver/RouteArea.h"

namespace Velmora::DevServer {

namespace {

// Stand-ins for the account website's pages that the client opens natively: each flow ends on
// /account/done, where the client closes its page.
std::string Page(const std::string& title, const std::string& body, const std::string& head = "") {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
           "</title>" + head + "</head><body><h1>" + title + "</h1>" + body + "</body></html>";
}

// With the test-control routes on, the flow finishes by itself after a second, as a member would.
std::string FlowPage(const std::string& title, const std::string& field, bool finishBySelf) {
    const std::string head =
        finishBySelf ? "<meta http-equiv=\"refresh\" content=\"1;url=/account/done\">" : "";
    return Page(title,
                "<form id=\"account-form\" method=\"get\" action=\"/account/done\"><label>" +
                    field +
                    " <input name=\"value\"></label> <button id=\"finish\" "
                    "type=\"submit\">Continue</button></form>",
                head);
}

void AddAccountPageRoutes(RouteContext& context) {
    const auto serve = [&context](const char* path, std::string html) {
        context.Server.Get(path, [html](const httplib::Request&, httplib::Response& response) {
            response.set_content(html, "text/html; charset=utf-8");
        });
    };
    const bool finishBySelf = context.Options.TestControl;
    serve("/account/forgot-password",
          FlowPage("Reset your password", "E-mail address", finishBySelf));
    serve("/account/forgot-username",
          FlowPage("Find your user name", "E-mail address", finishBySelf));
    serve("/account/register", FlowPage("Create an account", "E-mail address", finishBySelf));
    serve("/account/done", Page("All done", "<p>You can return to the app.</p>"));
}

const RouteArea kAccountPages("account-pages", AddAccountPageRoutes);

}  // namespace

}  // namespace Velmora::DevServer
