#pragma once

#include <string>
#include <string_view>

namespace Velmora::Tests {

// Compares `actual` with tests/server-model/golden/<name>. With VELMORA_UPDATE_GOLDEN=1 in the
// environment it writes `actual` there instead (review the diff before committing it). Returns
// an empty text when they match, else a message that names the file and the first difference.
std::string CompareWithGolden(std::string_view name, const std::string& actual);

}  // namespace Velmora::Tests
