#pragma once

#include <cstdint>

namespace Velmora::Components {

// Names one element of the page: the node id the renderer gave it. The render tree fills it in
// once the element exists; it stays zero until then. Script interop passes it to the page, which
// finds the element by the id.
struct ElementReference {
    std::uint64_t Id = 0;

    bool IsSet() const { return Id != 0; }
    friend bool operator==(const ElementReference&, const ElementReference&) = default;
};

}  // namespace Velmora::Components
