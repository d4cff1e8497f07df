/*
 * Derives the website's origin from its base address and recognises the address that ends a flow.
 */
#include "host/pages/AccountWebsite.h"

#include "host/linux/UriParts.h"
#include "runtime/text/TextCompare.h"

namespace Velmora::Host::Pages {

std::string AccountWebsite::Origin() const {
    const auto parts = Linux::UriParts::Parse(BaseAddress);
    // A base address that does not parse gives an empty origin, not an exception.
    return parts ? parts->Origin() : std::string();
}

bool AccountWebsite::IsEndOfFlow(std::string_view reached, std::string_view endOfFlowAddress) {
    if (reached.empty() || reached.size() < endOfFlowAddress.size()) return false;
    return Runtime::TextCompare::Equals(reached.substr(0, endOfFlowAddress.size()),
                                        endOfFlowAddress,
                                        Runtime::StringComparison::OrdinalIgnoreCase);
}

}  // namespace Velmora::Host::Pages
