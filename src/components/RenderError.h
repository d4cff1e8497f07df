#pragma once

#include <exception>
#include <string>

namespace Velmora::Components {

// A failure that reached the renderer's error path: an exception escaping a lifecycle method,
// a render, an event handler, an after-render hook or a disposal, or a batch the page could not
// apply.
struct RenderError {
    std::exception_ptr Exception;
    std::string Message;        // the exception's message
    std::string Source;         // what failed: "OnInitializedAsync", "event handler (click)", ...
    std::string ComponentType;  // the component it happened in, or empty
};

}  // namespace Velmora::Components
