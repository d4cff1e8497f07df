#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <boost/json/array.hpp>
#include <boost/json/value.hpp>

#include "runtime/tasks/Task.h"

namespace Velmora::Components {

class IJSRuntime;

// The C++ object behind a callback reference, as the script runtime sees it: named methods called
// with JSON arguments. It gets its id from the first runtime it is handed to; releasing it tells
// that runtime, after which the page's calls fail.
class CallbackTarget {
public:
    virtual ~CallbackTarget() = default;

    // Runs `method`; completes with its JSON result. Fails with std::invalid_argument for an
    // unknown method or a wrong number of arguments, Runtime::JsonException for an argument of the
    // wrong type, std::logic_error once released or when the object is gone, or with what the
    // method throws.
    virtual Runtime::Task<boost::json::value> InvokeAsync(const std::string& method,
                                                          const boost::json::array& arguments) = 0;

    // The id under which `runtime` knows this target (registered on first use). Throws
    // std::logic_error when released, already registered with another runtime, or when
    // `runtime` is not owned by a std::shared_ptr.
    std::uint64_t IdFor(IJSRuntime& runtime, const std::shared_ptr<CallbackTarget>& self);
    void Release();
    bool IsReleased() const { return released_; }

private:
    std::weak_ptr<IJSRuntime> runtime_;
    bool registered_ = false;
    std::uint64_t id_ = 0;
    bool released_ = false;
};

}  // namespace Velmora::Components
