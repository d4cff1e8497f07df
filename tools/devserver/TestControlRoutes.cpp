#include <httplib.h>

#include <boost/json/serialize.hpp>

#include <algorithm>

#include "devserver/DevAuth.h"
#include "devserver/DevServerOptions.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"

// Routes with which tests steer the dev server; mounted only with --test-control.
//
//   POST /test-control/reset       forget forced answers, request counts, engagement reports
//   POST /test-control/force       {"route": "POST /api/v1/auth/refresh", "status": 500,
//                                   "body": "", "contentType": "text/plain", "times": 1,
//                                   "delayMs": 0, "stopAfterBytes": -1, "withoutLength": false,
//                                   "chunkBytes": 0, "chunkDelayMs": 0}  (status 0: answer
//                                   normally after the delay, the route's own body sent as the
//                                   last four ask; stopAfterBytes >= 0: the body is streamed and
//                                   the connection ends after that many bytes)
//   GET  /test-control/requests    {"<route>": <requests received>, ...}
//   GET  /test-control/engagement  the engagement request bodies received, as JSON strings
//   GET  /test-control/bodies?route=<route>  the bodies a route kept, as JSON strings
//   POST /test-control/stream      {"paceMs": 30, "stopAfterItems": -1, "deltas": 0}: the pause
//                                   before each item of a streamed chat answer, an end of the
//                                   connection after that many items (negative: never), and
//                                   answers of that many four-character deltas (0: the sample's)
//   POST /test-control/session     {"userName": "...", "accessTokenSeconds": -60}: a session
//                                   whose access token lives that long (negative: expired)
namespace Velmora::DevServer {

namespace {

struct ForceRequest {
    std::string Route;
    int Status = 0;
    std::string Body;
    std::string ContentType = "text/plain";
    int Times = 1;
    int DelayMs = 0;
    long long StopAfterBytes = -1;
    bool WithoutLength = false;
    int ChunkBytes = 0;
    int ChunkDelayMs = 0;
};
BOOST_DESCRIBE_STRUCT(ForceRequest, (),
                      (Route, Status, Body, ContentType, Times, DelayMs, StopAfterBytes,
                       WithoutLength, ChunkBytes, ChunkDelayMs))

struct StreamRequest {
    int PaceMs = 30;
    int StopAfterItems = -1;
    int Deltas = 0;
};
BOOST_DESCRIBE_STRUCT(StreamRequest, (), (PaceMs, StopAfterItems, Deltas))

struct SessionRequest {
    std::string UserName;
    std::optional<int> AccessTokenSeconds;
};
BOOST_DESCRIBE_STRUCT(SessionRequest, (), (UserName, AccessTokenSeconds))

void AddTestControlRoutes(RouteContext& context) {
    if (!context.Options.TestControl) return;
    const auto auth = DevAuth::For(context);
    auto& server = context.Server;

    server.Post("/test-control/reset",
                [auth](const httplib::Request&, httplib::Response& response) {
                    auth->Control().Reset();
                    response.status = 204;
                });

    server.Post("/test-control/force", [auth](const httplib::Request& request,
                                              httplib::Response& response) {
        const auto body = JsonAnswer::Read<ForceRequest>(request, response);
        if (!body) return;
        auth->Control().Force(body->Route,
                              {body->Status, body->Body, body->ContentType, body->Times,
                               std::chrono::milliseconds(body->DelayMs), body->StopAfterBytes,
                               body->WithoutLength, body->ChunkBytes, body->ChunkDelayMs});
        response.status = 204;
    });

    server.Post("/test-control/stream", [auth](const httplib::Request& request,
                                               httplib::Response& response) {
        const auto body = JsonAnswer::Read<StreamRequest>(request, response);
        if (!body) return;
        auth->Control().SetStreamSettings({std::chrono::milliseconds(std::max(0, body->PaceMs)),
                                           body->StopAfterItems, std::max(0, body->Deltas)});
        response.status = 204;
    });

    server.Get("/test-control/requests",
               [auth](const httplib::Request&, httplib::Response& response) {
                   JsonAnswer::Write(response, auth->Control().RequestCounts());
               });

    server.Get("/test-control/engagement",
               [auth](const httplib::Request&, httplib::Response& response) {
                   JsonAnswer::Write(response, auth->Control().EngagementBodies());
               });

    server.Get("/test-control/bodies", [auth](const httplib::Request& request,
                                              httplib::Response& response) {
        JsonAnswer::Write(response, auth->Control().Bodies(request.get_param_value("route")));
    });

    server.Post("/test-control/session",
                [auth](const httplib::Request& request, httplib::Response& response) {
                    const auto body = JsonAnswer::Read<SessionRequest>(request, response);
                    if (!body) return;
                    const auto user = auth->Users().FindByName(body->UserName);
                    if (!user) {
                        JsonAnswer::Error(response, 404, "No such user.");
                        return;
                    }
                    std::optional<std::chrono::seconds> lifetime;
                    if (body->AccessTokenSeconds)
                        lifetime = std::chrono::seconds(*body->AccessTokenSeconds);
                    JsonAnswer::Write(response, auth->IssueSession(*user, lifetime));
                });
}

const RouteArea kTestControlRoutes("test-control", AddTestControlRoutes);

}  // namespace

}  // namespace Velmora::DevServer
