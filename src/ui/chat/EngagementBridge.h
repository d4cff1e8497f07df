/*
 * Declares the component through which the page script reaches chat features that need the
 * application's services. DescribeInvokables publishes the public methods under the names the
 * script uses, and the two lifecycle overrides open and close the connection. The component keeps
 * no state of its own besides the callback reference; what a call changes lives in the injected
 * services.
 */
#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/CallbackReference.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/InvokableMethods.h"
#include "components/routing/NavigationManager.h"
#include "runtime/http/IHttpClientFactory.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IEngagementTrackingService.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Chat {

// Renders nothing; lets the page script record usage events, fetch figure annotations and open a
// cited document in the viewer, through a callback reference registered after the first render.
class EngagementBridge : public Velmora::Components::ComponentBase {
public:
    // Receives the document to open, filled by OpenCitationInViewer before it navigates.
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IEngagementTrackingService> Engagement{
        this};

    static void DescribeInvokables(
        Velmora::Components::InvokableMethods<EngagementBridge>& methods);

    Runtime::Task<> TrackEngagement(std::string eventType, std::optional<int> messageId,
                                    std::optional<std::string> targetKey,
                                    std::optional<std::string> payloadJson);
    // Gives the response body as received, without parsing it; nullopt for a number below 1, an
    // error status or an exception.
    Runtime::Task<std::optional<std::string>> FetchFigureAnnotations(int first, int second);
    // True once navigation was requested; false for a resourceId below 1, a failure, or a bridge
    // disposed in the meantime.
    Runtime::Task<bool> OpenCitationInViewer(int resourceId, std::optional<int> resourceVersionId,
                                             std::optional<int> pageNumber,
                                             std::optional<std::string> quote,
                                             std::optional<std::string> title);

protected:
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    Runtime::Task<> DisposeAsync() override;

private:
    // Registration and unregistration work on this member by reference, so the bridge must outlive
    // both tasks.
    Velmora::Components::CallbackReference<EngagementBridge> callbackReference_;
};

}  // namespace Velmora::UI::Chat
