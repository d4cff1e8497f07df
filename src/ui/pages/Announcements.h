#pragma once

#include <memory>
#include <vector>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/http/IHttpClientFactory.h"
#include "shared/models/announcements/AnnouncementDTO.h"
#include "shared/services/IApiUrlBuilder.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::Desktop::Components::Pages {

// The service's latest announcements as cards. The list is fetched once and kept in the shared
// state; opening the page with unread announcements celebrates and marks them all read.
class Announcements : public Velmora::Components::ComponentBase {
public:
    // Confetti lengths of the page script: on arrival, and of each of the button's bursts.
    static constexpr int ArrivalConfetti = 1500;
    static constexpr int ButtonConfetti = 800;
    static constexpr int ButtonBursts = 3;

    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};

    // The list the page shows: the shared list object itself (null after a JSON null answer).
    std::shared_ptr<std::vector<Shared::Models::Announcements::AnnouncementDTO>> AnnouncementItems =
        std::make_shared<std::vector<Shared::Models::Announcements::AnnouncementDTO>>();

    Runtime::Task<> LaunchConfetti();
    bool IsLoading() const { return loading_; }

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;

private:
    Runtime::Task<> LoadAsync();
    void BuildList(Velmora::Components::RenderTreeBuilder& builder);

    bool loading_ = true;
};

}  // namespace Velmora::Desktop::Components::Pages
