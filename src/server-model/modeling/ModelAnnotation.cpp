/*
 * Renders an annotation value by trying the variant's alternatives in turn; 128 held as int32 and
 * 128 held as int64 give different texts and so compare as different.
 */
#include "server-model/modeling/ModelAnnotation.h"

#include "server-model/modeling/ConstantValue.h"

namespace Velmora::ServerModel::Modeling {

std::string DisplayText(const AnnotationValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return DisplayText(ConstantValue(*text));
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*number) + " (int32)";
    }
    return std::to_string(std::get<std::int64_t>(value)) + " (int64)";
}

}  // namespace Velmora::ServerModel::Modeling
