/*
 * Answers GET /health with a fixed JSON body, mounted directly on the server rather than through
 * DevAuth, so without a member.
 */
#include <httplib.h>

#include "devserver/RouteArea.h"

namespace Velmora::DevServer {

namespace {

void AddHealthRoutes(RouteContext& context) {
    context.Server.Get("/health", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(R"({"status":"ok"})", "application/json");
    });
}

const RouteArea kHealthRoutes("health", AddHealthRoutes);

}  // namespace

}  // namespace Velmora::DevServer
