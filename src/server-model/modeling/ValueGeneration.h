#pragma once

#include <string_view>

namespace Velmora::ServerModel::Modeling {

// When the database, not the writer, supplies a property's value.
enum class ValueGeneration {
    Never,
    OnAdd,          // identity columns and columns with a database default
    OnAddOrUpdate,  // row versions
};

std::string_view ValueGenerationName(ValueGeneration generation);

}  // namespace Velmora::ServerModel::Modeling
