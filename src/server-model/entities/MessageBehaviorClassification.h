/*
 * Holds the outcome of classifying a message as a plain record that reflection code can walk. The
 * description lists the members for Boost.Describe, and two trait specialisations after it add
 * what the members alone do not tell: which one is the key, and the precision of the decimals.
 * Both traits are keyed by the entity type, so code that reads them needs this header and not just
 * a forward declaration.
 */
#pragma once

#include "server-model/ModelNames.h"
#include "server-model/entities/EntityMemberTypes.h"
#include "server-model/modeling/DeclaredPrecision.h"

namespace Velmora::ServerModel::Models {

struct BehaviorDomain;
struct BehaviorIntent;

// The domain and intent assigned to one chat message, with their confidences and traits. The
// message is named by its key value only.
struct MessageBehaviorClassification {
    std::int64_t ClassificationId = 0;
    std::int32_t MessageId = 0;
    std::int32_t BehaviorDomainId = 0;
    Decimal DomainConfidence;
    bool IsPrimaryDomain = false;
    std::int32_t BehaviorIntentId = 0;
    Decimal IntentConfidence;
    // Holds 0 to 255; storing 256 from a wider integer would wrap to 0.
    std::uint8_t ComplexityTier = 0;
    bool IsCaseBased = false;
    bool HasSpecificValues = false;
    std::optional<std::string> ClassifierVersion;
    DateTime DateCreated;
    // The member takes the name of its type, so the type is written with Models:: to keep the two
    // apart inside the struct.
    Ref<Models::BehaviorDomain> BehaviorDomain;
    Ref<Models::BehaviorIntent> BehaviorIntent;
};

BOOST_DESCRIBE_STRUCT(MessageBehaviorClassification, (),
                      (ClassificationId, MessageId, BehaviorDomainId, DomainConfidence,
                       IsPrimaryDomain, BehaviorIntentId, IntentConfidence, ComplexityTier,
                       IsCaseBased, HasSpecificValues, ClassifierVersion, DateCreated,
                       BehaviorDomain, BehaviorIntent))

}  // namespace Velmora::ServerModel::Models

// The key rule finds no key here; ClassificationId is it.
template <>
struct Velmora::ServerModel::Modeling::DeclaredKey<
    Velmora::ServerModel::Models::MessageBehaviorClassification> {
    using Entity = Velmora::ServerModel::Models::MessageBehaviorClassification;
    static constexpr auto Members = std::tuple{&Entity::ClassificationId};
};

// The pair belongs to the entity, not to a member, so DomainConfidence and IntentConfidence share
// it.
template <>
struct Velmora::ServerModel::Modeling::DeclaredPrecision<
    Velmora::ServerModel::Models::MessageBehaviorClassification> {
    static constexpr int Precision = Velmora::ServerModel::Names::Decimals::Precision;
    static constexpr int Scale = Velmora::ServerModel::Names::Decimals::Scale;
};
