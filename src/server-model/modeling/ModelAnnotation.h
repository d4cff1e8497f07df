#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace Velmora::ServerModel::Modeling {

// The value of a model-wide setting. Unlike column constants, an annotation keeps the integer
// width it was recorded with: a model states some settings as 32-bit and others as 64-bit.
using AnnotationValue = std::variant<std::string, std::int32_t, std::int64_t>;

// Display text for the dump and the comparer: "text" quoted as constants are, integers with
// their width (128 (int32)).
std::string DisplayText(const AnnotationValue& value);

// A model-wide setting recorded by name (a product version, a maximum identifier length).
struct ModelAnnotation {
    std::string Name;
    AnnotationValue Value;
};

}  // namespace Velmora::ServerModel::Modeling
