/*
 * Mounts the member-only route that checks an engagement report and answers 204, handing the
 * report to the test controls when these are enabled.
 */
#include <httplib.h>

#include "devserver/DevAuth.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "shared/models/engagement/TrackEngagementRequest.h"

// Engagement reports: accepted from signed-in members; kept for tests under --test-control.
namespace Velmora::DevServer {

namespace {

void AddEngagementRoutes(RouteContext& context) {
    const auto auth = DevAuth::For(context);
    auth->MountAuthorized(
        Shared::Services::ApiRoutes::EngagementTrack,
        [auth](const DevUser&, const httplib::Request& request, httplib::Response& response) {
            using Shared::Models::Engagement::TrackEngagementRequest;
            // The parsed value serves only as a check; on failure the handler leaves the response
            // as Read left it.
            if (!JsonAnswer::Read<TrackEngagementRequest>(request, response)) {
                return;
            }
            if (auth->IsTestControlEnabled()) {
                // Records the body as received, so tests see the client's exact text.
                auth->Control().RecordEngagement(request.body);
            }
            response.status = 204;
        });
}

const RouteArea kEngagementRoutes("engagement", AddEngagementRoutes);

}  // namespace

}  // namespace Velmora::DevServer
