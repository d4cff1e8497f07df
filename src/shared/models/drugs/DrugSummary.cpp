/*
 * Builds the two placeholder summaries that carry only the requested name.
 */
#include "shared/models/drugs/DrugSummary.h"

namespace Velmora::Shared::Models::Drugs {

DrugSummary DrugSummary::NotFound(std::string drugName) {
    DrugSummary summary;
    summary.GenericName = std::move(drugName);
    return summary;
}

DrugSummary DrugSummary::Unavailable(std::string drugName) {
    // Matched stays false here too, so Error is what separates this result from NotFound.
    DrugSummary summary = NotFound(std::move(drugName));
    summary.Error = std::string(UnavailableMessage);
    return summary;
}

}  // namespace Velmora::Shared::Models::Drugs
