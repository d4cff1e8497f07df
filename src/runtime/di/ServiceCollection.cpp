/*
 * Stores registrations in two lists that only grow: descriptors_ says how to obtain an instance,
 * and types_ ties service types to a descriptor by index, so several types can share one.
 */
#include "runtime/di/ServiceCollection.h"

#include <algorithm>

namespace Velmora::Runtime {

bool ServiceCollection::Contains(std::type_index serviceType) const {
    return std::any_of(types_.begin(), types_.end(), [&](const Detail::ServiceTypeEntry& entry) {
        return entry.Type == serviceType;
    });
}

std::shared_ptr<ServiceProvider> ServiceCollection::BuildServiceProvider() const {
    return ServiceProvider::CreateRoot(
        std::make_shared<const Detail::ServiceRegistry>(descriptors_, types_));
}

std::size_t ServiceCollection::AddDescriptor(Detail::ServiceDescriptor descriptor) {
    descriptors_.push_back(std::move(descriptor));
    // The index stays valid for later type entries because descriptors are appended and not
    // removed or reordered.
    return descriptors_.size() - 1;
}

void ServiceCollection::AddServiceType(std::type_index type, std::size_t descriptor,
                                       Detail::ServiceCast cast) {
    types_.push_back(Detail::ServiceTypeEntry{type, descriptor, cast});
}

}  // namespace Velmora::Runtime
