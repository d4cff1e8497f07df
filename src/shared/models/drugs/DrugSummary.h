#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::Shared::Models::Drugs {

// Summary of a drug's label, read from the drug-summary endpoint.
struct DrugSummary {
    static constexpr std::string_view DefaultSource = "FDA drug label";
    static constexpr std::string_view UnavailableMessage =
        "Drug information is temporarily unavailable.";

    // No drug was found for the name.
    static DrugSummary NotFound(std::string drugName);
    // No summary could be fetched for the name.
    static DrugSummary Unavailable(std::string drugName);

    bool Matched = false;  // a drug was found for the name asked
    std::optional<std::string> GenericName;
    std::optional<std::string> DisplayName;
    std::optional<std::vector<std::string>> BrandNames;
    std::optional<std::string> DeaSchedule;  // controlled-substance schedule
    std::optional<std::vector<std::string>> PharmClass;
    std::optional<std::string> ProductType;
    std::optional<std::vector<std::string>> Routes;
    std::optional<std::string> BoxedWarning;
    std::optional<std::string> Indications;
    std::optional<std::string> Contraindications;
    std::optional<std::string> Warnings;
    std::optional<std::string> DrugInteractions;
    std::optional<std::string> Pregnancy;
    std::optional<std::string> DosageAndAdministration;
    std::optional<std::string> AdverseReactions;
    std::optional<std::string> EffectiveTime;  // as the source gives it
    std::optional<std::string> Source = std::string(DefaultSource);
    std::optional<std::string> Error;  // reason when no summary could be given
};
BOOST_DESCRIBE_STRUCT(DrugSummary, (),
                      (Matched, GenericName, DisplayName, BrandNames, DeaSchedule, PharmClass,
                       ProductType, Routes, BoxedWarning, Indications, Contraindications, Warnings,
                       DrugInteractions, Pregnancy, DosageAndAdministration, AdverseReactions,
                       EffectiveTime, Source, Error))

}  // namespace Velmora::Shared::Models::Drugs
