/*
 * Shows an agreement, unlocks its acceptance step by step and sends the acceptance to the server.
 * OnInitializedAsync fetches the document first and the member's acceptance state second, and
 * rendering copes with either still being absent. Wheel and scroll events run CheckScroll, whose
 * answer unlocks the checkbox; the ticked checkbox unlocks the button that runs SubmitAgreement. A
 * culture change only needs a new render, because the localized texts are looked up while the tree
 * is built.
 */
#include "ui/pages/Agreement.h"

#include "components/RenderTreeBuilder.h"
#include "components/localization/CultureFormat.h"
#include "components/localization/CultureText.h"
#include "runtime/http/HttpClientJson.h"
#include "shared/models/agreement/AgreementDTO.h"
#include "shared/services/ApiClientNames.h"
#include "ui/pages/PageFormats.h"
#include "ui/shell/components/LanguageSelector.h"
#include "ui/shell/components/LogoSpinner.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages {

using Shared::Models::Agreement::AgreementDTO;
using UI::Shared::Components::LanguageSelector;
using UI::Shared::Components::LogoSpinner;
using Velmora::Components::CultureFormat;
using Velmora::Components::RenderTreeBuilder;

namespace {

constexpr std::string_view kLeadMarkup = R"(<div class="agreement-top" aria-hidden="true"></div>)";
constexpr std::string_view kDateLeadMarkup =
    R"(<span class="agreement-rule" aria-hidden="true"></span>)";
constexpr std::string_view kGapMarkup = R"(<span class="agreement-gap"> </span>)";
constexpr std::string_view kSubmitSpinnerMarkup =
    R"(<span class="agreement-spinner" role="status" aria-hidden="true"></span>)";

}  // namespace

// The handler captures this, so the subscription is held in a member and lasts no longer than
// Dispose, which replaces it with an empty one.
void Agreement::OnInitialized() {
    cultureChanged_ =
        LocalizationService->OnCultureChanged().Subscribe([this] { HandleCultureChanged(); });
}

void Agreement::Dispose() {
    cultureChanged_ = {};
}

// A void handler cannot await, so the render request goes through InvokeAsync and is left to
// finish on its own.
void Agreement::HandleCultureChanged() {
    Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }),
                           "re-rendering the agreement page");
}

Runtime::Task<> Agreement::OnInitializedAsync() {
    auto client = HttpClientFactory->CreateClient(Shared::Services::ApiClientNames::Authenticated);
    const auto agreement =
        co_await Runtime::HttpJson::GetFromJsonAsync<std::optional<AgreementDTO>>(
            client, ApiUrlBuilder->AgreementRequired());
    // A JSON null answer gives an empty optional. The fields then stay unset, and the missing id
    // keeps the checkbox and the button disabled.
    if (agreement) {
        title_ = agreement->Title;
        effectiveDate_ = agreement->EffectiveDate;
        agreementId_ = agreement->AgreementId;
        dateAgreed_ = agreement->DateAgreed;
        html_ = agreement->HtmlContent;
    }
    // Until this answer arrives accepted_ is false, so a render before it includes the acceptance
    // controls.
    accepted_ = co_await AuthService->HasAcceptedRequiredAgreementsAsync();
    co_await InvokeAsync([this] { StateHasChanged(); });
}

// Asks the page script where the content element stands, then passes the percentage back to the
// script for the progress bar. The flag follows the latest answer: one with bottom false locks the
// controls again.
Runtime::Task<> Agreement::CheckScroll() {
    const auto info = co_await JS->InvokeAsync<ScrollInfo>(
        Names::ScriptFunctions::AgreementScrollPosition, Names::ElementIds::AgreementContent);
    scrolledToEnd_ = info.bottom;
    co_await JS->InvokeVoidAsync(Names::ScriptFunctions::AgreementScrollProgress,
                                 Names::ElementIds::AgreementProgress, info.percent);
}

Runtime::Task<> Agreement::SubmitAgreement() {
    // Without a loaded agreement there is nothing to accept.
    if (!agree_ || submitting_ || !agreementId_) co_return;
    // Set before the first co_await, so a second click during the request is turned away by the
    // guard above.
    submitting_ = true;
    // Holds an exception until submitting_ is cleared; the button is thus released after a failure
    // too, and the caller still receives the exception.
    std::exception_ptr failure;
    try {
        auto client =
            HttpClientFactory->CreateClient(Shared::Services::ApiClientNames::Authenticated);
        auto response =
            co_await client->PostAsync(ApiUrlBuilder->AgreementAccept(*agreementId_), nullptr);
        if (response->IsSuccessStatusCode()) {
            // The refresh is awaited before navigating, so the start page does not open ahead of
            // it. An unsuccessful status skips both steps and the member stays here.
            co_await AuthService->RefreshTokenAsync(true);
            Nav->NavigateTo(Names::Routes::Home);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    submitting_ = false;
    if (failure) std::rethrow_exception(failure);
}

// The title is lower-cased to fit inside the label's sentence, for example "Terms of Use" becomes
// "terms of use". Before a title is loaded, a localized general noun takes its place.
std::string Agreement::AgreeLabel() const {
    const std::string noun = title_ ? Velmora::Components::CultureText::ToLower(*title_)
                                    : Loc["Agreement.FallbackNoun"].Value();
    return Loc("Agreement.AgreeLabel", noun);
}

// The element callbacks write their content during this call and may capture locals by reference;
// the event handlers run later and therefore capture only this.
void Agreement::BuildRenderTree(RenderTreeBuilder& b) {
    b.Markup(kLeadMarkup);
    b.Element("div", {{"class", "agreement-page"}, {"data-scope", "agreement"}}, [&] {
        if (!accepted_) {
            b.Element("div", {{"class", "agreement-header"}}, [&] {
                b.Component<LanguageSelector>(
                    [](LanguageSelector& selector) { selector.Compact = true; });
            });
        }
        b.Element("h1", {{"class", "agreement-title"}}, title_.value_or(""));
        b.Markup(kDateLeadMarkup);
        b.Element("p", {{"class", "agreement-effective"}},
                  effectiveDate_
                      ? Loc("Agreement.EffectiveDate",
                            CultureFormat::FormatDate(*effectiveDate_, PageFormats::Date))
                            .Value()
                      : std::string());
        if (!dateAgreed_) {
            b.Element("p", {{"class", "agreement-instruction"}},
                      Loc["Agreement.Instruction"].Value());
        }
        b.Element(
            "div", {{"id", Names::ElementIds::AgreementContainer}, {"class", "agreement-frame"}},
            [&] {
                b.Element("progress", {{"id", Names::ElementIds::AgreementProgress},
                                       {"class", "agreement-progress"},
                                       {"max", "100"}});
                b.Element(
                    "div",
                    {{"id", Names::ElementIds::AgreementContent}, {"class", "agreement-content"}},
                    [&] {
                        // A wheel turn is checked as well as a scroll, because content short
                        // enough to fit its frame raises no scroll event.
                        b.On("wheel", [this] { return CheckScroll(); });
                        b.OnScroll([this] { return CheckScroll(); });
                        if (html_) {
                            b.Element(Names::ServerHtml::Element,
                                      {{Names::ServerHtml::HtmlAttribute, *html_}});
                        } else {
                            b.Component<LogoSpinner>([&](LogoSpinner& spinner) {
                                spinner.Message = Loc["Agreement.Loading"].Value();
                            });
                        }
                    });
            });
        // Three outcomes: not accepted gives the controls, accepted with a date gives the date
        // line, and accepted without a date gives neither.
        if (!accepted_) {
            BuildAcceptance(b);
        } else if (dateAgreed_) {
            b.Element("p", {{"class", "agreement-agreed-on"}},
                      Loc("Agreement.AgreedOn",
                          CultureFormat::FormatDate(*dateAgreed_, CultureFormat::DateStyle::Short))
                          .Value());
        }
    });
}

void Agreement::BuildAcceptance(RenderTreeBuilder& b) {
    // Nothing can be accepted before an agreement is loaded.
    const bool loaded = agreementId_.has_value();
    b.Element("div", {{"class", "agreement-acceptance"}}, [&] {
        b.Element("input",
                  {{"type", "checkbox"},
                   {"id", Names::ElementIds::AgreementCheckbox},
                   {"class", "agreement-checkbox"},
                   {"disabled", !scrolledToEnd_ || !loaded},
                   {"checked", agree_}},
                  [&] {
                      b.OnChange([this](Velmora::Components::ChangeEventArgs e) {
                          // The event value is a variant; anything but a bool counts as not
                          // ticked.
                          const bool* value = std::get_if<bool>(&e.Value);
                          agree_ = value != nullptr && *value;
                      });
                  });
        b.Markup(kGapMarkup);
        b.Element("label", {{"for", Names::ElementIds::AgreementCheckbox}}, AgreeLabel());
        b.Markup(kGapMarkup);
        b.Element("button",
                  {{"type", "button"},
                   {"class", "agreement-accept"},
                   {"disabled", !(scrolledToEnd_ && agree_ && loaded) || submitting_}},
                  [&] {
                      b.OnClick([this] { return SubmitAgreement(); });
                      if (submitting_) b.Markup(kSubmitSpinnerMarkup);
                      b.Text(Loc["Agreement.Accept"].Value());
                  });
    });
}

}  // namespace Velmora::Desktop::Components::Pages
