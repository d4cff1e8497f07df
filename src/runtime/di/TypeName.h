#pragma once

#include <string>
#include <typeinfo>

namespace Velmora::Runtime {

// The readable, fully qualified name of a type ("Velmora::Runtime::ServiceProvider"), used in
// error messages and as logging category.
std::string DemangledTypeName(const std::type_info& type);

template <class T>
const std::string& TypeName() {
    static const std::string name = DemangledTypeName(typeid(T));
    return name;
}

}  // namespace Velmora::Runtime
