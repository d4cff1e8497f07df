#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/http/ByteArrayContent.h"

namespace Velmora::Runtime {

// name=value pairs as application/x-www-form-urlencoded, in the order given.
class FormUrlEncodedContent : public ByteArrayContent {
public:
    explicit FormUrlEncodedContent(const std::vector<std::pair<std::string, std::string>>& fields);
};

}  // namespace Velmora::Runtime
