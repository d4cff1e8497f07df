#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Identity {

using Models::DateTime;

// A member's entry into one contest of the event: one per member and contest key, with its
// status code and the times that decide it.
struct Zentra2026ContestEntry {
    std::int32_t Id = 0;
    std::optional<std::string> AspNetUserId = "";
    std::optional<std::string> ContestKey = "";
    std::uint8_t Status = 0;
    DateTime EnteredUtc;
    std::optional<std::string> EnteredAppType;
    std::optional<DateTime> MobileSignInDetectedUtc;
    std::optional<DateTime> EligibleUtc;
};

BOOST_DESCRIBE_STRUCT(Zentra2026ContestEntry, (),
                      (Id, AspNetUserId, ContestKey, Status, EnteredUtc, EnteredAppType,
                       MobileSignInDetectedUtc, EligibleUtc))

}  // namespace Velmora::ServerModel::Identity
