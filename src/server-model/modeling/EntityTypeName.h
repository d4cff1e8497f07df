#pragma once

#include <string_view>

namespace Velmora::ServerModel::Modeling {

// The model name of entity type T: its C++ name without namespaces. Read from the compiler's
// function signature rather than typeid, because navigations name entity types that may still
// be incomplete where the model is built.
template <class T>
std::string_view EntityTypeName() {
    std::string_view signature = __PRETTY_FUNCTION__;  // "... [with T = Ns::Name; ...]"
    const auto start = signature.find("T = ") + 4;
    const auto end = signature.find_first_of(";]", start);
    const auto qualified = signature.substr(start, end - start);
    const auto separator = qualified.rfind("::");
    return separator == std::string_view::npos ? qualified : qualified.substr(separator + 2);
}

}  // namespace Velmora::ServerModel::Modeling
