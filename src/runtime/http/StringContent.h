#pragma once

#include <string>
#include <string_view>

#include "runtime/http/ByteArrayContent.h"

namespace Velmora::Runtime {

// UTF-8 text with Content-Type "<mediaType>; charset=utf-8".
class StringContent : public ByteArrayContent {
public:
    explicit StringContent(std::string text, std::string_view mediaType = "text/plain");
};

}  // namespace Velmora::Runtime
