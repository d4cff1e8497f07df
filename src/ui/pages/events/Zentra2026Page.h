#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "shared/models/contest/ContestStatusDTO.h"
#include "shared/models/inappevents/InAppEventContentDTO.h"
#include "shared/models/inappevents/VisibleInAppEvent.h"
#include "shared/services/AuthService.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026 {

// The annual meeting's event page: loads the event's content in the member's language, its
// contest standing and whether the event is visible (all three at once), and shows ways to use
// the assistant with sample questions that go to the chat. After the event it thanks the member.
class Zentra2026Page : public Velmora::Components::ComponentBase {
public:
    // The application type of the mobile app; its members get a body of their own.
    static constexpr std::string_view MobileAppType = "mobile";

    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Shared::Services::AuthService> AuthService{this};

    // Hands a question to the chat on the start page; a blank one does nothing.
    void AskSampleQuestion(const std::string& question);

    bool IsLoading() const { return loading_; }
    bool IsMobileApp() const;
    std::string_view ContestStateClass() const;
    std::string ContestTitle() const;
    std::string ContestBody() const;

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    void GoToStart();
    void BuildEyebrow(Velmora::Components::RenderTreeBuilder& b);
    void BuildThankYou(Velmora::Components::RenderTreeBuilder& b);
    void BuildMain(Velmora::Components::RenderTreeBuilder& b);
    void BuildContestCard(Velmora::Components::RenderTreeBuilder& b);
    void BuildWaysToUse(Velmora::Components::RenderTreeBuilder& b);
    void BuildCard(Velmora::Components::RenderTreeBuilder& b,
                   const Velmora::Shared::Models::InAppEvents::WayToUseCard& card,
                   std::size_t index);
    void BuildStartLink(Velmora::Components::RenderTreeBuilder& b, bool withArrow);
    std::string Text(std::string_view key) const;

    bool loading_ = true;
    std::optional<Velmora::Shared::Models::InAppEvents::VisibleInAppEvent> matchedEvent_;
    Velmora::Shared::Models::InAppEvents::InAppEventContentDTO content_;
    std::optional<Velmora::Shared::Models::Contest::ContestStatusDTO> contestStatus_;
};

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
