/*
 * Gathers the computed figures about a member in a single flat row without navigations. The
 * description exposes the members to reflection, and the two traits below it name the key and give
 * the decimals their precision. A new figure has to be added both to the struct and to the
 * description.
 */
#pragma once

#include "server-model/ModelNames.h"
#include "server-model/entities/EntityMemberTypes.h"
#include "server-model/modeling/DeclaredPrecision.h"

namespace Velmora::ServerModel::Models {

// One member's computed behaviour profile: distributions, primary keys, breadth and scores. The
// member's Id is the key, given by the application; no relationship ties it to the member.
struct UserBehaviorProfile {
    // Unlike the integer keys of other entities, this starts empty and has no number to fall back
    // on, so it must be filled before the row is stored.
    std::optional<std::string> AspNetUserId;
    std::optional<DateTime> FirstClassifiedAt;
    std::optional<DateTime> LastClassifiedAt;
    std::int32_t TotalClassifiedMessages = 0;
    std::int32_t TotalSessions = 0;
    std::int32_t EligibleSessions = 0;
    // Plain text as far as the struct goes: the three distributions have no structure that the
    // type checks.
    std::optional<std::string> DomainDistribution;
    std::optional<std::string> IntentDistribution;
    std::optional<std::string> WorkflowDistribution;
    std::optional<std::string> PrimaryDomainKey;
    std::optional<std::string> PrimaryIntentKey;
    std::optional<std::string> PrimaryWorkflowKey;
    std::int32_t DomainBreadth = 0;
    std::int32_t IntentBreadth = 0;
    // The seven decimals from here to TemporalBurstiness share the precision and scale declared
    // for the entity.
    Decimal EvidenceSeekingScore;
    Decimal StandardsRelianceScore;
    Decimal CaseReasoningScore;
    Decimal DepthScore;
    Decimal SessionDepthMedian;
    Decimal RepeatWorkflowRate;
    Decimal TemporalBurstiness;
    std::optional<std::string> ProfileVersion;
    DateTime DateComputed;
};

BOOST_DESCRIBE_STRUCT(UserBehaviorProfile, (),
                      (AspNetUserId, FirstClassifiedAt, LastClassifiedAt, TotalClassifiedMessages,
                       TotalSessions, EligibleSessions, DomainDistribution, IntentDistribution,
                       WorkflowDistribution, PrimaryDomainKey, PrimaryIntentKey, PrimaryWorkflowKey,
                       DomainBreadth, IntentBreadth, EvidenceSeekingScore, StandardsRelianceScore,
                       CaseReasoningScore, DepthScore, SessionDepthMedian, RepeatWorkflowRate,
                       TemporalBurstiness, ProfileVersion, DateComputed))

}  // namespace Velmora::ServerModel::Models

// The key rule finds no key here; the member's Id is it.
template <>
struct Velmora::ServerModel::Modeling::DeclaredKey<
    Velmora::ServerModel::Models::UserBehaviorProfile> {
    using Entity = Velmora::ServerModel::Models::UserBehaviorProfile;
    // A tuple even for a single member, the same form that a key of several members takes.
    static constexpr auto Members = std::tuple{&Entity::AspNetUserId};
};

// Applies to the whole entity, so a decimal that needs another scale cannot get it from this
// trait.
template <>
struct Velmora::ServerModel::Modeling::DeclaredPrecision<
    Velmora::ServerModel::Models::UserBehaviorProfile> {
    static constexpr int Precision = Velmora::ServerModel::Names::Decimals::Precision;
    static constexpr int Scale = Velmora::ServerModel::Names::Decimals::Scale;
};
