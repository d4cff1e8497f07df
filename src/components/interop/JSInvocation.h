#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/json/array.hpp>

#include "runtime/tasks/CancellationToken.h"

namespace Velmora::Components {

// What a script call hands back: a JSON value, a reference to the script object itself (a
// module, an object with methods), or nothing.
enum class JSResultKind { Value = 0, ObjectReference = 1, Void = 2 };

// One script call with its arguments already in JSON (references as tagged values).
struct JSInvocation {
    std::string Identifier;  // dotted path on the page's global object, or on the target
    boost::json::array Arguments;
    std::uint64_t TargetObjectId = 0;  // 0: the global object
    JSResultKind ResultKind = JSResultKind::Value;
    Runtime::CancellationToken Token;
    std::vector<std::string> BinaryTokens;  // binary data served for this call only
};

}  // namespace Velmora::Components
