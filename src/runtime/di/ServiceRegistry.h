#pragma once

#include <cstddef>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "runtime/di/ServiceDescriptor.h"

namespace Velmora::Runtime::Detail {

// The frozen registrations of a built provider, shared by the root and all its scopes. When a
// service type is registered more than once, the last registration wins.
class ServiceRegistry {
public:
    ServiceRegistry(std::vector<ServiceDescriptor> descriptors,
                    const std::vector<ServiceTypeEntry>& types);

    const ServiceTypeEntry* Find(std::type_index type) const;
    const ServiceDescriptor& Descriptor(std::size_t index) const { return descriptors_[index]; }
    std::size_t DescriptorCount() const { return descriptors_.size(); }

private:
    std::vector<ServiceDescriptor> descriptors_;
    std::unordered_map<std::type_index, ServiceTypeEntry> types_;
};

}  // namespace Velmora::Runtime::Detail
