#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/CallbackReference.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/InvokableMethods.h"
#include "runtime/http/IHttpClientFactory.h"
#include "shared/models/drugs/DrugSummary.h"
#include "shared/services/IApiUrlBuilder.h"

namespace Velmora::UI::Shared::Components::Chat {

// The summary of a drug's label, opened by the page script with a drug name once the dialog has
// registered its callback reference. Only the answer for the latest name asked is shown.
class DrugSummaryModal : public Velmora::Components::ComponentBase {
public:
    static constexpr int MaxRegistrationAttempts = 8;
    static constexpr std::chrono::milliseconds RegistrationRetryDelay{250};
    static constexpr std::string_view Selector = "#drug-summary-modal";

    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};

    static void DescribeInvokables(
        Velmora::Components::InvokableMethods<DrugSummaryModal>& methods);

    // Called by the page script: starts loading the summary of `name` and returns at once.
    Runtime::Task<> Show(std::string name);

    static std::string FormatDeaSchedule(const std::string& value);
    static std::string FormatProductType(const std::string& value);
    static std::string StripClassSuffix(const std::string& value);
    static std::string FormatEffectiveDate(const std::optional<std::string>& value);

    int RegistrationAttempts() const { return registrationAttempts_; }

protected:
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    Runtime::Task<> DisposeAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    using DrugSummary = Velmora::Shared::Models::Drugs::DrugSummary;

    Runtime::Task<> LoadAsync(std::string name);
    Runtime::Task<> RegisterAsync();
    std::string Title() const;
    void RenderBody(Velmora::Components::RenderTreeBuilder& b);
    void RenderSummary(Velmora::Components::RenderTreeBuilder& b);

    std::optional<std::string> requestedName_;
    std::optional<DrugSummary> summary_;
    bool loading_ = false;
    bool unavailable_ = false;
    bool showPending_ = false;
    bool registered_ = false;
    int registrationAttempts_ = 0;
    bool disposed_ = false;
    Velmora::Components::CallbackReference<DrugSummaryModal> callbackReference_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
