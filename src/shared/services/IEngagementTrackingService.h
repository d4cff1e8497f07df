#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Shared::Services {

// Reports small usage events to the server. A report is sent once, its answer is ignored, and
// no failure ever reaches the caller, who may await the task or let it run.
class IEngagementTrackingService {
public:
    virtual ~IEngagementTrackingService() = default;

    // Sends `payload` as the event's payload text, written with its members' declared names
    // (PascalCase, nulls written), unlike the camel-case request body around it. A payload that
    // writes as JSON null (an empty std::optional or std::shared_ptr) is sent as no payload.
    template <class TPayload>
    Runtime::Task<> TrackAsync(std::string eventType, std::optional<int> messageId,
                               std::optional<std::string> targetKey, const TPayload& payload) {
        std::string json =
            Runtime::JsonSerializer::Serialize(payload, Runtime::JsonOptions::Plain());
        std::optional<std::string> payloadJson;
        if (json != "null") payloadJson = std::move(json);
        return TrackRawAsync(std::move(eventType), messageId, std::move(targetKey),
                             std::move(payloadJson));
    }
    Runtime::Task<> TrackAsync(std::string eventType, std::optional<int> messageId,
                               std::optional<std::string> targetKey, std::nullptr_t) {
        return TrackRawAsync(std::move(eventType), messageId, std::move(targetKey), std::nullopt);
    }

    // Sends the payload text as it is. An event type that is empty or blank sends nothing.
    virtual Runtime::Task<> TrackRawAsync(std::string eventType, std::optional<int> messageId,
                                          std::optional<std::string> targetKey,
                                          std::optional<std::string> payloadJson) = 0;
};

}  // namespace Velmora::Shared::Services
