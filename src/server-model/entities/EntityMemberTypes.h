#pragma once

// What every entity header needs: the value types of its members, the navigation shapes and the
// describe macro that lets the model builder read its members.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <boost/describe/class.hpp>

#include "server-model/modeling/ConstantValue.h"
#include "server-model/modeling/DeclaredKey.h"

namespace Velmora::ServerModel::Models {

using Modeling::ByteArray;
using Modeling::DateTime;
using Modeling::DateTimeOffset;
using Modeling::Decimal;
using Modeling::Guid;

// A reference navigation (null until loaded) and a collection navigation (never null: a new
// entity starts with an empty one). Navigation types are written qualified (Ref<Models::Thread>)
// because the member usually bears the type's own name.
template <class T>
using Ref = std::shared_ptr<T>;
template <class T>
using Collection = std::vector<std::shared_ptr<T>>;

}  // namespace Velmora::ServerModel::Models
