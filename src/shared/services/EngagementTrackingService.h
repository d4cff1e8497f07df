#pragma once

#include <memory>

#include "runtime/http/HttpClient.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IEngagementTrackingService.h"

namespace Velmora::Shared::Services {

// Posts each report on its own to the engagement path. The client is the authenticated one, so
// its pipeline attaches (and renews) the bearer token; this class never touches tokens.
class EngagementTrackingService final : public IEngagementTrackingService {
public:
    EngagementTrackingService(std::shared_ptr<Runtime::HttpClient> client,
                              std::shared_ptr<IApiUrlBuilder> apiUrlBuilder);

    Runtime::Task<> TrackRawAsync(std::string eventType, std::optional<int> messageId,
                                  std::optional<std::string> targetKey,
                                  std::optional<std::string> payloadJson) override;

private:
    std::shared_ptr<Runtime::HttpClient> client_;
    std::shared_ptr<IApiUrlBuilder> apiUrlBuilder_;
};

}  // namespace Velmora::Shared::Services
