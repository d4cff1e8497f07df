#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/RenderFragment.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "shared/services/AuthService.h"
#include "ui/pages/events/IErrorMessageReporter.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026 {

// The landing of the annual meeting's contest link: enters the signed-in member and shows the
// outcome; a signed-out member goes to the login page, which brings them back here. Each step
// is reported to the error reporter.
class Zentra2026ContestEntry : public Velmora::Components::ComponentBase {
public:
    struct View {
        std::string StateClass;
        const Velmora::Components::RenderFragment* Icon = nullptr;
        std::string Title;
        std::string Body;
        std::string ActionLabel;
        std::string ActionAddress;
    };
    // Where the outcome views lead, besides the start page: the event page.
    static std::string FollowUpAddress() {
        return "/" + std::string(Velmora::Names::Routes::AnnualMeeting);
    }

    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Shared::Services::AuthService> AuthService{this};
    Velmora::Components::Inject<IErrorMessageReporter> Reporter{this};

    View BuildView() const;
    bool IsLoading() const { return loading_; }

    static void CaptureContestDeepLinkMessage(IErrorMessageReporter& reporter, std::string message,
                                              IErrorMessageReporter::Level level,
                                              std::string_view stage,
                                              std::optional<bool> alreadyEntered = std::nullopt,
                                              std::optional<bool> eligible = std::nullopt,
                                              std::optional<std::string> status = std::nullopt);

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    std::string Text(std::string_view key) const;

    bool loading_ = true;
    bool hasResult_ = false;
    bool eligible_ = false;
    bool alreadyEntered_ = false;
};

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
