/*
 * Declares a page whose only state of its own is the loading flag; the list and the opened
 * resource live in the injected DataTransferService. The HTTP client factory and URL builder serve
 * the fetch, and the link service, script runtime, localizer and navigation serve the click.
 */
#pragma once

#include <string>
#include <string_view>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "runtime/http/IHttpClientFactory.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IExternalLinkService.h"
#include "ui/library/components/ResourceGrid.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::Desktop::Components::Pages {

// The resource library: the shared resource list as a grid; a click opens an external resource
// in the system browser and any other in the document viewer.
class Resources : public Velmora::Components::ComponentBase {
public:
    Velmora::Components::Inject<Shared::Services::IExternalLinkService> ExternalLinkService{this};
    Velmora::Components::Inject<Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};

    // Takes the id, title and cover from the click itself; the stored list is consulted only for
    // an external address.
    Runtime::Task<> HandleResourceClick(UI::Library::ResourceClick click);
    bool IsLoading() const { return loading_; }

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;

private:
    // True from construction, so a render before initialization ends shows the loading state; it
    // is cleared once and not set again.
    bool loading_ = true;
};

}  // namespace Velmora::Desktop::Components::Pages
