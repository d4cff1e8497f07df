/*
 * Hashes and compares keys so that equal keys hash alike, switching on the variant's index: 1
 * number, 2 text, 3 object. An object hashes by address alone, so two owners at one address share
 * a hash yet compare unequal.
 */
#include "components/RenderKey.h"

#include <functional>

namespace Velmora::Components {

std::size_t RenderKey::Hash() const {
    switch (value_.index()) {
        case 1:
            return std::hash<std::int64_t>{}(std::get<1>(value_));
        case 2:
            return std::hash<std::string>{}(std::get<2>(value_));
        case 3:
            return std::hash<const void*>{}(std::get<3>(value_).Address);
        default:
            // An unset key, index 0, hashes to 0 and equals any other unset key.
            return 0;
    }
}

bool operator==(const RenderKey& a, const RenderKey& b) {
    // The number 5 and the text "5" differ here.
    if (a.value_.index() != b.value_.index()) return false;
    switch (a.value_.index()) {
        case 1:
            return std::get<1>(a.value_) == std::get<1>(b.value_);
        case 2:
            return std::get<2>(a.value_) == std::get<2>(b.value_);
        case 3: {
            const auto& x = std::get<3>(a.value_);
            const auto& y = std::get<3>(b.value_);
            // Same address and same owner: an expired owner never equals a live one.
            return x.Address == y.Address && !x.Owner.owner_before(y.Owner) &&
                   !y.Owner.owner_before(x.Owner);
        }
        default:
            return true;
    }
}

}  // namespace Velmora::Components
