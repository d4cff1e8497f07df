#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "server-model/modeling/DateTime.h"
#include "server-model/modeling/DateTimeOffset.h"
#include "server-model/modeling/Decimal.h"
#include "server-model/modeling/Guid.h"
#include "server-model/modeling/ValueKind.h"

namespace Velmora::ServerModel::Modeling {

using ByteArray = std::vector<std::uint8_t>;

// A constant value of the model: a column's constant default, an annotation's value, or the
// value a newly constructed entity gives a property. Every integer kind is held as int64.
using ConstantValue = std::variant<bool, std::int64_t, std::string, Decimal, Guid, DateTime,
                                   DateTimeOffset, ByteArray>;

// Whether `value` can be stored in a property of `kind` (integers are range-checked).
bool FitsKind(const ConstantValue& value, ValueKind kind);

// Display text used by the model dump and the comparer: true, 10, "text" (quotes and backslashes
// escaped), 0001-01-01T00:00:00.0000000, 0x0aff, the canonical GUID text, 1.50.
std::string DisplayText(const ConstantValue& value);

// ISO 8601 text with seven fraction digits, as both SQL dialects and the dump write date-times.
std::string IsoText(const DateTime& value);
std::string IsoText(const DateTimeOffset& value);

}  // namespace Velmora::ServerModel::Modeling
