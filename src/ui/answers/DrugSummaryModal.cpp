/*
 * Loads a drug's label summary when the page script asks for it and draws it in a dialog that is
 * part of each render. Show starts LoadAsync and returns; LoadAsync changes the component's state
 * through InvokeAsync, once before the request and once after it, and each change asks for a
 * render. The render after the first change draws the loading note, and OnAfterRenderAsync then
 * has the script open the dialog. The requested name ties an answer to its request. The script can
 * reach Show only after RegisterAsync has handed it the callback reference, which is tried again
 * over later renders.
 */
#include "ui/answers/DrugSummaryModal.h"

#include <array>
#include <charconv>
#include <utility>

#include "components/localization/CultureFormat.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "shared/services/ApiClientNames.h"
#include "ui/answers/DrugSummarySection.h"
#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Runtime::TextCompare;
using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::Drugs::DrugSummary;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

// Codes are compared whole and in upper case, so "CI" does not match "CII" and the order of the
// rows does not matter.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> ScheduleLabels{{
    {"CI", "Schedule I"},
    {"CII", "Schedule II"},
    {"CIII", "Schedule III"},
    {"CIV", "Schedule IV"},
    {"CV", "Schedule V"},
}};
constexpr std::array<std::string_view, 2> ProductTypeNoise{"human", "drug"};
// The keys must be lower case, because FormatProductType lowers its text before it compares.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> ProductTypeLabels{{
    {"prescription", "Prescription (Rx)"},
    {"otc", "Over the counter (OTC)"},
}};
constexpr std::string_view BrandSeparator = ", ";
constexpr std::string_view RouteSeparator = " · ";
constexpr std::string_view EffectiveDatePattern = "MMMM d, y";
constexpr std::string_view NotFoundFallback = "this drug";

// The seven label sections, in the order they are shown.
constexpr std::array<std::pair<std::string_view, std::optional<std::string> DrugSummary::*>, 7>
    Sections{{
        {"Indications", &DrugSummary::Indications},
        {"Contraindications", &DrugSummary::Contraindications},
        {"Warnings", &DrugSummary::Warnings},
        {"Dosage and administration", &DrugSummary::DosageAndAdministration},
        {"Drug interactions", &DrugSummary::DrugInteractions},
        {"Pregnancy", &DrugSummary::Pregnancy},
        {"Adverse reactions", &DrugSummary::AdverseReactions},
    }};

// Absent and empty text count alike; text made only of spaces still counts as text.
bool HasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

bool HasEntries(const std::optional<std::vector<std::string>>& list) {
    return list && !list->empty();
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined += separator;
        joined += part;
    }
    return joined;
}

// The whole text must be digits that fit an int. from_chars stops at the first character it can't
// use, so without the check on the end "20a4" would pass as 20.
std::optional<int> ParseNumber(std::string_view digits) {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

// Exposes Show under the name by which the page script calls it through the callback reference.
void DrugSummaryModal::DescribeInvokables(
    Velmora::Components::InvokableMethods<DrugSummaryModal>& methods) {
    methods.Add(std::string(Velmora::Names::CallbackMethods::ShowDrugSummary),
                &DrugSummaryModal::Show);
}

// The case of the code does not matter: "cii" gives "Schedule II". A value without a row comes
// back as it was given, not in upper case.
std::string DrugSummaryModal::FormatDeaSchedule(const std::string& value) {
    const std::string upper = TextCompare::ToUpperInvariant(value);
    for (const auto& [code, label] : ScheduleLabels)
        if (upper == code) return std::string(label);
    return value;
}

// Cuts the noise words in any case, then trims and lowers what is left before the lookup. "HUMAN
// PRESCRIPTION DRUG" becomes "prescription" and is shown as "Prescription (Rx)". A type without a
// label is shown in its shortened lower-case form.
std::string DrugSummaryModal::FormatProductType(const std::string& value) {
    std::string text = value;
    for (const auto word : ProductTypeNoise)
        text = TextCompare::Replace(text, word, "", Runtime::StringComparison::OrdinalIgnoreCase);
    text = TextCompare::ToLowerInvariant(Runtime::TextTrim::Trim(text));
    for (const auto& [type, label] : ProductTypeLabels)
        if (text == type) return std::string(label);
    return text;
}

// Removes every bracketed class kind ("[EPC]", "[MoA]") with the spaces before it.
std::string DrugSummaryModal::StripClassSuffix(const std::string& value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A "[" without a later "]" finds no end and is kept as ordinary text, so an unfinished
        // bracket does not swallow the rest of the value.
        const auto close = value[i] == '[' ? value.find(']', i) : std::string::npos;
        if (close == std::string::npos) {
            text += value[i];
            continue;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // Moves to the closing bracket, and the loop's own step then passes it. "A [EPC], B [MoA]"
        // comes out as "A, B".
        i = close;
    }
    return Runtime::TextTrim::Trim(text);
}

// Expects eight digits in the order year, month, day: "20240315" is split into 2024, 3 and 15 and
// then formatted by the pattern. Text of another length or with other characters is shown
// unchanged, and a missing value gives empty text.
std::string DrugSummaryModal::FormatEffectiveDate(const std::optional<std::string>& value) {
    if (!value) return {};
    if (value->size() != 8) return *value;
    const std::string_view text = *value;
    const auto year = ParseNumber(text.substr(0, 4));
    const auto month = ParseNumber(text.substr(4, 2));
    const auto day = ParseNumber(text.substr(6, 2));
    // Eight digits need not be a date: "20240231" parses into three numbers but names no day. The
    // check comes before the DateTime is built, and such a value is shown as it stands.
    if (!year || !month || !day || !Runtime::DateTime::IsValidDate(*year, *month, *day))
        return *value;
    return Velmora::Components::CultureFormat::FormatDate(Runtime::DateTime(*year, *month, *day),
                                                          EffectiveDatePattern);
}

// A blank name changes nothing, so a dialog already open keeps its content. Otherwise the name is
// trimmed and lowered first, so that " Aspirin" and "aspirin" are the same request when LoadAsync
// compares names.
Runtime::Task<> DrugSummaryModal::Show(std::string name) {
    if (Runtime::TextTrim::IsNullOrWhiteSpace(name)) return Runtime::CompletedTask();
    RunDetached([this, name = TextCompare::ToLowerInvariant(
                           Runtime::TextTrim::Trim(name))] { return LoadAsync(name); },
                "loading a drug summary");
    return Runtime::CompletedTask();
}

Runtime::Task<> DrugSummaryModal::LoadAsync(std::string name) {
    // Lambdas awaited through InvokeAsync are named: the compiler mishandles temporaries that
    // live across a suspension.
    const auto start = [this, name] {
        requestedName_ = name;
        // The old summary must go before the render, because Title prefers its names to the
        // requested one and would head the new request with the previous drug.
        summary_.reset();
        unavailable_ = false;
        loading_ = true;
        // Only notes that the dialog is to be opened; OnAfterRenderAsync does it once the loading
        // state has been drawn.
        showPending_ = true;
        StateHasChanged();
    };
    co_await InvokeAsync(start);
    std::optional<DrugSummary> answer;
    bool failed = false;
    try {
        const auto client = HttpClientFactory->CreateClient(
            std::string(Velmora::Shared::Services::ApiClientNames::Authenticated));
        answer = co_await Runtime::HttpJson::GetFromJsonAsync<std::optional<DrugSummary>>(
            client, ApiUrlBuilder->DrugSummary(name));
    } catch (const std::exception&) {
        // The failure is carried out in a flag because C++ does not allow co_await inside a catch
        // handler, and the state change below has to be awaited.
        failed = true;
    }
    // Requests may finish out of order. If "aspirin" is asked and then "ibuprofen", a late aspirin
    // answer finds the other name and leaves everything alone, including loading_, which stays set
    // until the ibuprofen answer arrives.
    const auto apply = [this, name, failed, answer = std::move(answer)] {
        if (requestedName_ != name) return;  // a newer load owns the dialog
        if (!failed) summary_ = answer;
        // The summary counts as unavailable when the request threw or when the answer itself
        // carries the unavailable message. An empty answer is neither, and RenderBody reports it
        // as not found.
        unavailable_ = failed || (summary_ && summary_->Error == DrugSummary::UnavailableMessage);
        loading_ = false;
        StateHasChanged();
    };
    co_await InvokeAsync(apply);
}

Runtime::Task<> DrugSummaryModal::OnAfterRenderAsync(bool) {
    // Holds the component alive while this coroutine is suspended in the script calls below; it
    // must therefore be owned by a shared_ptr.
    const auto self = shared_from_this();
    if (!registered_ && registrationAttempts_ < MaxRegistrationAttempts) co_await RegisterAsync();
    if (showPending_) {
        // Cleared before the call is awaited, so that another render during the wait does not open
        // the dialog a second time.
        showPending_ = false;
        try {
            co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ShowModal, Selector);
        } catch (const std::exception&) {
            // the next Show asks again
        }
    }
}

// Makes one attempt. After a failure it pauses and asks for a render, and OnAfterRenderAsync then
// starts the next attempt, until one succeeds or MaxRegistrationAttempts is reached. The count
// goes up before the first await, so failed calls use up attempts too.
Runtime::Task<> DrugSummaryModal::RegisterAsync() {
    ++registrationAttempts_;
    // The reference is created once and used again by later attempts, which leaves DisposeAsync a
    // single one to release.
    if (!callbackReference_)
        callbackReference_ = Velmora::Components::CallbackReference<DrugSummaryModal>::Create(
            std::static_pointer_cast<DrugSummaryModal>(shared_from_this()));
    try {
        co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::RegisterDrugSummary,
                                     callbackReference_);
        registered_ = true;
        co_return;
    } catch (const std::exception&) {
        // the page script may not be ready yet: try again after a pause, on the next render
    }
    try {
        co_await Runtime::Delay(RegistrationRetryDelay);
        const auto render = [this] { StateHasChanged(); };
        // Checked after the pause, because the component may have been disposed during it.
        if (!disposed_) co_await InvokeAsync(render);
    } catch (const std::exception&) {
    }
}

// The flag is set first so that a pending retry asks for no more renders. The script is told to
// let go before the reference is disposed, and a failing script call does not keep the reference
// from being released.
Runtime::Task<> DrugSummaryModal::DisposeAsync() {
    disposed_ = true;
    try {
        co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::UnregisterDrugSummary);
    } catch (const std::exception&) {
    }
    if (callbackReference_) callbackReference_.Dispose();
}

// While loading, and when nothing was found, the heading falls back to the requested name, in the
// lower-case form that Show gave it.
std::string DrugSummaryModal::Title() const {
    if (summary_ && summary_->DisplayName) return *summary_->DisplayName;
    if (summary_ && summary_->GenericName) return *summary_->GenericName;
    return requestedName_.value_or("");
}

void DrugSummaryModal::BuildRenderTree(RenderTreeBuilder& b) {
    // The id is the selector without its "#", so the element and the script call that opens it
    // share one constant. The aria-labelledby value has to match the id of the heading below.
    b.Element(
        "dialog",
        {{"id", Selector.substr(1)},
         {"class", "drug-summary modal"},
         {"aria-labelledby", "drug-summary-title"}},
        [&] {
            b.Element("div", {{"class", "drug-summary__frame"}}, [&] {
                b.Element("header", {{"class", "drug-summary__header"}}, [&] {
                    b.Element("span", {{"class", "drug-summary__icon"}, {"aria-hidden", "true"}},
                              [&] { Icon::Draw(b, Icons::Drug, "icon--large"); });
                    b.Element("h2",
                              {{"class", "drug-summary__title"}, {"id", "drug-summary-title"}},
                              Title());
                    b.Element("button",
                              {{"type", "button"},
                               {"class", "drug-summary__close"},
                               {Velmora::Names::Dialogs::DismissAttribute,
                                Velmora::Names::Dialogs::DismissValue},
                               {"aria-label", "Close"}},
                              [&] { Icon::Draw(b, Icons::Close); });
                });
                b.Element("div", {{"class", "drug-summary__body"}}, [&] { RenderBody(b); });
            });
        });
}

void DrugSummaryModal::RenderBody(RenderTreeBuilder& b) {
    // The order of the tests matters. During a load summary_ is empty and would read as not found,
    // and an answer carrying the unavailable message must be caught before its Matched value is
    // looked at.
    if (loading_) {
        b.Element("div", {{"class", "drug-summary__loading"}, {"role", "status"}},
                  "Loading drug information…");
    } else if (unavailable_) {
        b.Element("p", {{"class", "drug-summary__unavailable"}},
                  "Drug information is temporarily unavailable. Please try again later.");
    } else if (!summary_ || !summary_->Matched) {
        b.Element("p", {{"class", "drug-summary__not-found"}},
                  "No label information was found for " +
                      requestedName_.value_or(std::string(NotFoundFallback)) + ".");
    } else {
        RenderSummary(b);
    }
}

void DrugSummaryModal::RenderSummary(RenderTreeBuilder& b) {
    // Needs a summary to be present; RenderBody calls this only after checking that.
    const DrugSummary& s = *summary_;
    b.Element("div", {{"class", "drug-summary__badges"}}, [&] {
        if (HasText(s.DeaSchedule))
            b.Element("span",
                      {{"class", "drug-summary__badge drug-summary__badge--schedule"},
                       {"title", "Controlled-substance schedule"}},
                      FormatDeaSchedule(*s.DeaSchedule));
        if (HasEntries(s.BrandNames))
            b.Element("span",
                      {{"class", "drug-summary__badge drug-summary__badge--brands"},
                       {"title", "Brand names"}},
                      Join(*s.BrandNames, BrandSeparator));
        if (HasText(s.ProductType))
            b.Element("span", {{"class", "drug-summary__badge drug-summary__badge--type"}},
                      FormatProductType(*s.ProductType));
        if (HasEntries(s.Routes))
            b.Element("span", {{"class", "drug-summary__badge drug-summary__badge--type"}},
                      Join(*s.Routes, RouteSeparator));
    });
    if (HasEntries(s.PharmClass))
        b.Element("div", {{"class", "drug-summary__classes"}}, [&] {
            for (const auto& entry : *s.PharmClass)
                b.Element("span", {{"class", "drug-summary__class"}}, StripClassSuffix(entry));
        });
    if (HasText(s.BoxedWarning))
        b.Element("div", {{"class", "drug-summary__boxed-warning"}, {"role", "note"}}, [&] {
            b.Element("h3", {}, "Boxed warning");
            b.Element("p", {}, *s.BoxedWarning);
        });
    // A component is made for each entry, even one without text, so a section keeps the same key
    // from 1 to 7 whichever drug is shown. DrugSummarySection itself draws nothing for blank text.
    int key = 0;
    for (const auto& [title, member] : Sections)
        b.Key(++key).Component<DrugSummarySection>([&](DrugSummarySection& section) {
            section.Title = std::string(title);
            section.Content = s.*member;
        });
    b.Element("footer", {{"class", "drug-summary__footer"}}, [&] {
        b.Text("Source: FDA drug label.");
        if (HasText(s.EffectiveTime)) {
            b.Text(" Label date: ");
            b.Text(FormatEffectiveDate(s.EffectiveTime));
        }
        b.Text(" Always check the full prescribing information.");
    });
}

}  // namespace Velmora::UI::Shared::Components::Chat
