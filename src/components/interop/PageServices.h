#pragma once

#include <memory>

#include "components/interop/BinaryDataRegistry.h"
#include "runtime/di/ServiceCollection.h"

namespace Velmora::Components {

// Registers what every page scope needs: the binary-data registry (one for the process, shared
// with the view that serves it), the page's script runtime as IJSRuntime and the page's
// navigation manager as NavigationManager (one of each per page scope). The client and the
// end-to-end fixture compose their pages with it.
class PageServices {
public:
    static void Add(Runtime::ServiceCollection& services,
                    std::shared_ptr<BinaryDataRegistry> binaryData);
};

}  // namespace Velmora::Components
