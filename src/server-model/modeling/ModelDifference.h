#pragma once

#include <string>

namespace Velmora::ServerModel::Modeling {

// One way in which two models differ: where, and what each side states there ("(none)" when
// one side lacks the element or fact).
struct ModelDifference {
    std::string Path;  // "entity Thread / property Title / max-length"
    std::string Expected;
    std::string Actual;

    std::string ToString() const { return Path + ": expected " + Expected + ", actual " + Actual; }
    bool operator==(const ModelDifference&) const = default;
};

}  // namespace Velmora::ServerModel::Modeling
