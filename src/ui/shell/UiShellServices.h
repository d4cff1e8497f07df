#pragma once

#include <memory>

#include "components/localization/StringResourceCatalog.h"
#include "runtime/di/ServiceCollection.h"

namespace Velmora::UI::Shared {

// Registers the UI shell's services: the localization service (one per process, over the host's
// IAppStorage), DataTransferService and PageStorageOwner (one per scope; the latter over the
// page's IJSRuntime) and the string localizer of SharedResource with the texts of the nine
// cultures.
//
// It also makes the default culture the process-wide culture at once, so that nothing runs in
// the machine's culture before the first language choice and the UI, the language selector and
// CurrentCulture agree from the start. Call it first thing in the composition root.
class UiShellServices {
public:
    static void Add(Runtime::ServiceCollection& services,
                    std::shared_ptr<Velmora::Components::StringResourceCatalog> catalog);
};

}  // namespace Velmora::UI::Shared
