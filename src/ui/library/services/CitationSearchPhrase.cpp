/*
 * Applies the class's two limits through one word-boundary cut; an absent quote stays absent.
 */
#include "ui/library/services/CitationSearchPhrase.h"

#include "ui/library/services/PhraseCut.h"

namespace Velmora::UI::Shared::Services {

std::string CitationSearchPhrase::Cap(const std::string& text) {
    return CutAtWordBoundary(text, MaxUnits, MinWordBoundaryIndex);
}

std::optional<std::string> CitationSearchPhrase::Cap(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // Dereferencing selects the string overload; passing the optional itself would recurse
    // endlessly.
    return Cap(*text);
}

}  // namespace Velmora::UI::Shared::Services
