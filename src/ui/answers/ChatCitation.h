/*
 * Component for one entry of the source list under an answer. ChatMessageItem::RenderSources
 * creates one per citation and fills the fields from that entry while it draws the list, so they
 * are inputs owned by the parent. The ids, page and quote are optional because an entry may lack
 * them.
 */
#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/services/IEngagementTrackingService.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Shared::Components::Chat {

// One numbered source of an answer; a click opens the cited page in the document viewer with the
// quoted passage as the search phrase.
class ChatCitation : public Velmora::Components::ComponentBase {
public:
    // Parameters.
    std::string Title;
    std::optional<int> ResourceId;
    std::optional<int> ResourceVersionId;
    std::optional<int> PageNumber;
    std::optional<std::string> Quote;
    // The source's place in the list, counted from 1 by the parent: the third entry gets 3. The
    // parent uses the same number as the render key.
    std::optional<int> Number;
    std::optional<int> MessageId;
    // RenderSources sets neither this flag nor IsExternalRedirect, so the chips it makes start
    // with both false.
    bool IsLoading = false;
    bool IsExternalRedirect = false;

    Velmora::Components::Inject<Velmora::Shared::Services::IEngagementTrackingService> Engagement{
        this};
    Velmora::Components::Inject<Services::ILocalizationService> LocalizationService{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    Runtime::Task<> NavigateToViewer();

protected:
    void OnInitialized() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
    void Dispose() override;

private:
    void HandleCultureChanged();
    Runtime::Task<> RenderNow();
    std::optional<std::string> CoverImageOf(std::optional<int> resourceId) const;

    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
