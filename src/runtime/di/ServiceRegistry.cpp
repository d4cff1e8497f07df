/*
 * Builds the type map once in the constructor; later lookups only read it and need no lock.
 */
#include "runtime/di/ServiceRegistry.h"

namespace Velmora::Runtime::Detail {

ServiceRegistry::ServiceRegistry(std::vector<ServiceDescriptor> descriptors,
                                 const std::vector<ServiceTypeEntry>& types)
    : descriptors_(std::move(descriptors)) {
    for (const ServiceTypeEntry& entry : types) types_.insert_or_assign(entry.Type, entry);
}

// The pointer refers into types_ and is valid while the registry lives.
const ServiceTypeEntry* ServiceRegistry::Find(std::type_index type) const {
    auto found = types_.find(type);
    return found == types_.end() ? nullptr : &found->second;
}

}  // namespace Velmora::Runtime::Detail
