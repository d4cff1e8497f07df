/*
 * Offers the supported languages in a select box, either compact with a globe or in full with a
 * title and an explanation. A choice is sent to the server first and then applied through
 * LocalizationService. Re-rendering hangs on that service's culture event, so a change made
 * elsewhere shows here as well. The subscription runs from OnInitialized to Dispose, and both
 * layouts share BuildSelect and BuildOptions.
 */
#include "ui/shell/components/LanguageSelector.h"

#include <exception>
#include <variant>

#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "shared/services/ApiClientNames.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/payloads/PreferredLanguageBody.h"

namespace Velmora::UI::Shared::Components {

using Velmora::Components::RenderTreeBuilder;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// Both layouts begin with it.
constexpr std::string_view kLeadMarkup =
    R"(<span class="language-selector__lead" aria-hidden="true"></span>)";
// Built once and reused by every selector, since the globe depends on no component state.
const std::string kGlobeMarkup = Icon::Markup(Icons::Globe, "language-selector__globe");

}  // namespace

LanguageSelector::LanguageSelector() {
    SetStyleScope("b-language-selector");
}

void LanguageSelector::OnInitialized() {
    // The callback captures this, so the subscription has to be kept in the member and must not
    // outlive the component.
    cultureChanged_ =
        LocalizationService->OnCultureChanged().Subscribe([this] { HandleCultureChanged(); });
}

void LanguageSelector::Dispose() {
    // Replacing the stored subscription with an empty one lets go of it, so a later culture change
    // no longer calls into this component.
    cultureChanged_ = {};
}

void LanguageSelector::HandleCultureChanged() {
    // The event callback returns nothing and cannot await the render, so the task is let go with a
    // description of the work.
    Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }),
                           "re-rendering the language selector");
}

void LanguageSelector::BuildRenderTree(RenderTreeBuilder& b) {
    b.Markup(kLeadMarkup);
    if (Compact) {
        b.Element("div",
                  {{"class", "language-selector language-selector--compact"},
                   {"data-scope", "language-selector"}},
                  [&] {
                      b.Markup(kGlobeMarkup);
                      BuildSelect(b, "language-selector__select--compact");
                  });
        return;
    }
    b.Element("div", {{"class", "language-selector"}, {"data-scope", "language-selector"}}, [&] {
        b.Element("h3", {{"class", "language-selector__title"}},
                  Loc["LanguageSelector.Title"].Value());
        b.Element("p", {{"class", "language-selector__explanation"}},
                  Loc["LanguageSelector.Explanation"].Value());
        BuildSelect(b, "language-selector__select");
    });
}

// The list of languages, named for screen readers in both layouts.
void LanguageSelector::BuildSelect(RenderTreeBuilder& b, std::string_view cssClass) {
    // Read from the service at each render, so the box shows the culture in force and not merely
    // the last choice made.
    const std::string current = LocalizationService->CurrentCulture();
    b.Element("select",
              {{"class", cssClass},
               {"value", current},
               {"aria-label", Loc["LanguageSelector.Title"].Value()}},
              [&] {
                  b.OnChange([this](Velmora::Components::ChangeEventArgs e) {
                      return OnLanguageChanged(std::move(e));
                  });
                  BuildOptions(b);
              });
}

void LanguageSelector::BuildOptions(RenderTreeBuilder& b) const {
    const std::string current = LocalizationService->CurrentCulture();
    for (const auto& culture : LocalizationService->SupportedCultures()) {
        // A culture named "Deutsch" and "German" reads "Deutsch" in the compact layout and
        // "Deutsch (German)" in the full one.
        const std::string text =
            Compact ? culture.NativeName : culture.NativeName + " (" + culture.EnglishName + ")";
        b.Element("option", {{"value", culture.Code}, {"selected", culture.Code == current}}, text);
    }
}

Runtime::Task<> LanguageSelector::OnLanguageChanged(Velmora::Components::ChangeEventArgs event) {
    const auto* code = std::get_if<std::string>(&event.Value);
    // The pointer is null when the event carries something other than a string; that case and an
    // empty code leave the language as it is.
    if (code == nullptr || code->empty()) co_return;
    const std::string chosen = *code;
    // The switch waits for this request to end but does not depend on its outcome: with the server
    // out of reach, the chosen language is still applied afterwards.
    co_await SyncLanguageToServerAsync(chosen);
    co_await LocalizationService->SetCultureAsync(chosen);
}

// Takes the code by value so that the coroutine owns it while the request is pending.
Runtime::Task<> LanguageSelector::SyncLanguageToServerAsync(std::string code) {
    try {
        auto client = HttpClientFactory->CreateClient(
            Velmora::Shared::Services::ApiClientNames::Authenticated);
        // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
        const Payloads::PreferredLanguageBody body{code};
        auto response = co_await Runtime::HttpJson::PostAsJsonAsync(
            client, ApiUrlBuilder->UpdateChatSettings(), body);
        // A refused request is only logged; the caller gets no result and nothing is retried.
        if (response->IsSuccessStatusCode())
            Logger->LogInformation("Preferred language {Code} saved on the server", code);
        else
            Logger->LogDebug("The server did not save the preferred language: status {Status}",
                             static_cast<int>(response->StatusCode()));
    } catch (...) {
        // The exception has to end here, because letting it out would make OnLanguageChanged skip
        // SetCultureAsync.
        Logger->Log(Runtime::LogLevel::Debug, std::current_exception(),
                    "The preferred language could not be sent to the server");
    }
}

}  // namespace Velmora::UI::Shared::Components
