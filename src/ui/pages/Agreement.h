#pragma once

#include <boost/describe/class.hpp>

#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/text/DateTime.h"
#include "shared/services/AuthService.h"
#include "shared/services/IApiUrlBuilder.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::Desktop::Components::Pages {

// The agreement the server marks as required. The member scrolls its text to the end, ticks
// the agree box and accepts; the acceptance is posted, the access token refreshed so that it
// carries the acceptance, and the start page opened. A member who accepted sees the text
// read-only with the date of acceptance.
class Agreement : public Velmora::Components::ComponentBase {
public:
    // The page script's answer to the scroll check.
    struct ScrollInfo {
        bool bottom = false;
        double percent = 0;
        bool operator==(const ScrollInfo&) const = default;
        BOOST_DESCRIBE_CLASS(ScrollInfo, (), (bottom, percent), (), ())
    };

    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Nav{this};
    Velmora::Components::Inject<Shared::Services::AuthService> AuthService{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};

    Runtime::Task<> CheckScroll();
    Runtime::Task<> SubmitAgreement();

    bool IsScrolledToEnd() const { return scrolledToEnd_; }
    bool IsSubmitting() const { return submitting_; }

protected:
    void OnInitialized() override;
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    void HandleCultureChanged();
    void BuildAcceptance(Velmora::Components::RenderTreeBuilder& builder);
    std::string AgreeLabel() const;

    std::optional<std::string> title_;
    std::optional<std::string> html_;
    std::optional<Runtime::DateTime> effectiveDate_;
    std::optional<int> agreementId_;
    std::optional<Runtime::DateTime> dateAgreed_;
    bool accepted_ = false;
    bool scrolledToEnd_ = false;
    bool agree_ = false;
    bool submitting_ = false;
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::Desktop::Components::Pages
