// The JSON codec reading the transfer objects the server sends. The first byte picks the type
// (and the options it is read with), the rest is the JSON text. A value that reads must also
// survive writing and reading again unchanged: the client stores and resends some of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/json/JsonSerializer.h"
#include "shared/models/agreement/AgreementDTO.h"
#include "shared/models/announcements/AnnouncementDTO.h"
#include "shared/models/auth/LoginResponse.h"
#include "shared/models/chat/FigureCalloutsResponse.h"
#include "shared/models/chat/ImageUploadResponse.h"
#include "shared/models/chat/MessageDTO.h"
#include "shared/models/chat/PaginatedThreadHistory.h"
#include "shared/models/chat/ThreadHistoryDTO.h"
#include "shared/models/chat/TranscriptionResponse.h"
#include "shared/models/chat/TransformResponse.h"
#include "shared/models/contest/ContestEntryResultDTO.h"
#include "shared/models/contest/ContestStatusDTO.h"
#include "shared/models/drugs/DrugSummary.h"
#include "shared/models/gamification/BadgeDefinitionDTO.h"
#include "shared/models/gamification/BadgeEarnedResult.h"
#include "shared/models/gamification/BadgeProgressDTO.h"
#include "shared/models/gamification/UserGamificationProfileDTO.h"
#include "shared/models/inappevents/InAppEventContentDTO.h"
#include "shared/models/inappevents/VisibleInAppEvent.h"
#include "shared/models/notifications/DeviceRegistrationResult.h"
#include "shared/models/notifications/DeviceStateResult.h"
#include "shared/models/resources/ExternalUrlResponse.h"
#include "shared/models/resources/ResourceDTO.h"
#include "shared/models/topic/TrendingTopicDTO.h"
#include "shared/services/PushNotificationPayload.h"
#include "shared/services/UpdateCheckResult.h"
#include "shared/services/UpdateGamificationEnabledResponse.h"
#include "shared/services/UpdatePersonaPromptingEnabledResponse.h"

namespace {

using Velmora::Runtime::JsonException;
using Velmora::Runtime::JsonOptions;
using Velmora::Runtime::JsonSerializer;
namespace Models = Velmora::Shared::Models;
namespace Services = Velmora::Shared::Services;

// Checks one type T by reading the text, writing the value, then reading and writing that result
// once more. The entry point picks a table entry by the first byte, and the entry, an instance of
// Web or Plain, calls this with its options. Text that T refuses ends the check quietly, while any
// difference between the two written forms aborts. The same options serve all four steps, so a
// mismatch cannot come from mixing them.
template <class T>
void ReadAndRoundTrip(std::string_view json, const JsonOptions& options) {
    // Declared outside the try so that only the first read is covered by the catch. Where T is
    // itself an optional, *value below is the inner one, which may be empty and is still written
    // and read back.
    std::optional<T> value;
    try {
        value = JsonSerializer::Deserialize<T>(json, options);
    } catch (const JsonException&) {
        return;
    }
    // The first written form is the reference, not the input: the input may differ harmlessly, for
    // instance in whitespace between tokens.
    const std::string written = JsonSerializer::Serialize(*value, options);
    // Stands outside the try on purpose: a JsonException here means the serializer cannot read its
    // own output, and it must escape to be reported. Comparing texts also spares T an equality
    // operator.
    const std::string rewritten =
        JsonSerializer::Serialize(JsonSerializer::Deserialize<T>(written, options), options);
    if (rewritten != written) std::abort();
}

// Fixes the options at compile time, so that each instance has the same signature,
// void(std::string_view), and its address can sit in one std::array.
template <class T>
void Web(std::string_view json) {
    ReadAndRoundTrip<T>(json, JsonOptions::Web());
}

template <class T>
void Plain(std::string_view json) {
    ReadAndRoundTrip<T>(json, JsonOptions::Plain());
}

template <class T>
using List = std::vector<T>;

// Answers as the services read them: web defaults, lists where the server sends lists; the chat
// stream's items with the plain defaults. New types go at the end: the corpus files' first bytes
// name entries of this table.
constexpr std::array kReaders{
    &Web<std::optional<Models::Auth::LoginResponse>>,
    &Web<Models::Chat::MessageDTO>,
    &Plain<Models::Chat::MessageDTO>,
    &Web<List<std::shared_ptr<Models::Chat::MessageDTO>>>,
    &Web<Models::Chat::PaginatedThreadHistory>,
    &Web<List<Models::Chat::ThreadHistoryDTO>>,
    &Web<Models::Chat::TranscriptionResponse>,
    &Web<Models::Chat::TransformResponse>,
    &Web<Models::Chat::FigureCalloutsResponse>,
    &Web<Models::Chat::ImageUploadResponse>,
    &Web<List<Models::Topic::TrendingTopicDTO>>,
    &Web<List<Models::Resources::ResourceDTO>>,
    &Web<Models::Resources::ExternalUrlResponse>,
    &Web<std::optional<Models::Agreement::AgreementDTO>>,
    &Web<std::optional<Models::Announcements::AnnouncementDTO>>,
    &Web<Models::Gamification::UserGamificationProfileDTO>,
    &Web<List<Models::Gamification::BadgeProgressDTO>>,
    &Web<List<Models::Gamification::BadgeDefinitionDTO>>,
    &Web<Models::Gamification::BadgeEarnedResult>,
    &Web<Models::Drugs::DrugSummary>,
    &Web<Models::Notifications::DeviceRegistrationResult>,
    &Web<Models::Notifications::DeviceStateResult>,
    &Web<List<Models::InAppEvents::VisibleInAppEvent>>,
    &Web<std::optional<Models::InAppEvents::InAppEventContentDTO>>,
    &Web<Models::Contest::ContestEntryResultDTO>,
    &Web<Models::Contest::ContestStatusDTO>,
    &Web<Services::UpdateCheckResult>,
    &Web<Services::UpdateGamificationEnabledResponse>,
    &Web<Services::UpdatePersonaPromptingEnabledResponse>,
    &Web<Services::PushNotificationPayload>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte, so data[0] must not be read.
    if (size == 0) return 0;
    // The remainder maps every byte value to an entry. With the 30 entries here, byte 32 gives
    // index 2, the plain MessageDTO reader. Appending an entry keeps the meaning of bytes 0 to 29
    // but can move larger ones: with 31 entries, byte 32 would give index 1.
    const auto reader = kReaders[data[0] % kReaders.size()];
    // A one-byte input passes an empty text, which is still handed to the reader.
    reader(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
