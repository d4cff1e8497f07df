#include "shared/services/EngagementTrackingService.h"

#include <utility>

#include "runtime/http/HttpClientJson.h"
#include "runtime/text/TextTrim.h"
#include "shared/models/engagement/TrackEngagementRequest.h"

namespace Velmora::Shared::Services {

EngagementTrackingService::EngagementTrackingService(std::shared_ptr<Runtime::HttpClient> client,
                                                     std::shared_ptr<IApiUrlBuilder> apiUrlBuilder)
    : client_(std::move(client)), apiUrlBuilder_(std::move(apiUrlBuilder)) {}

Runtime::Task<> EngagementTrackingService::TrackRawAsync(std::string eventType,
                                                         std::optional<int> messageId,
                                                         std::optional<std::string> targetKey,
                                                         std::optional<std::string> payloadJson) {
    if (Runtime::TextTrim::IsNullOrWhiteSpace(eventType)) co_return;
    try {
        Models::Engagement::TrackEngagementRequest request;
        request.Events.push_back(
            {messageId, std::move(eventType), std::move(targetKey), std::move(payloadJson)});
        // The answer is dropped unread: an error status is no failure of the report.
        co_await Runtime::HttpJson::PostAsJsonAsync(client_, apiUrlBuilder_->EngagementTrack(),
                                                    request);
    } catch (...) {
        // A report never disturbs the member: no network, a time-out or a cancellation is
        // swallowed here.
    }
}

}  // namespace Velmora::Shared::Services
