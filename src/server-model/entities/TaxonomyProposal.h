#pragma once

#include "server-model/entities/EntityMemberTypes.h"

namespace Velmora::ServerModel::Models {

// A proposed new entry of the behaviour taxonomy (of the kind named by TaxonomyType), with its
// status and the time it was resolved.
struct TaxonomyProposal {
    std::int32_t ProposalId = 0;
    std::optional<std::string> TaxonomyType;
    std::optional<std::string> SuggestedKey;
    std::optional<std::string> DisplayName;
    std::optional<std::string> Description;
    std::optional<std::string> SampleEntityIds;
    std::int32_t EstimatedVolume = 0;
    std::optional<std::string> Status;
    DateTime DateCreated;
    std::optional<DateTime> DateResolved;
};

BOOST_DESCRIBE_STRUCT(TaxonomyProposal, (),
                      (ProposalId, TaxonomyType, SuggestedKey, DisplayName, Description,
                       SampleEntityIds, EstimatedVolume, Status, DateCreated, DateResolved))

}  // namespace Velmora::ServerModel::Models

// The key rule finds no key here; ProposalId is it.
template <>
struct Velmora::ServerModel::Modeling::DeclaredKey<Velmora::ServerModel::Models::TaxonomyProposal> {
    using Entity = Velmora::ServerModel::Models::TaxonomyProposal;
    static constexpr auto Members = std::tuple{&Entity::ProposalId};
};
