/*
 * Shows the event page in one of three states: a spinner while loading, a thank-you once the
 * event's state is no longer 0, and otherwise the main page with contest card and usage cards.
 * Initialization fetches the visible events, the content and the contest standing, and fills the
 * members the Build methods read. If events are switched off or this one is not among the visible
 * ones, it goes to the start page and leaves loading_ set. Links and sample questions lead to the
 * start page too.
 */
#include "ui/pages/events/Zentra2026Page.h"

#include <algorithm>

#include "components/RenderTreeBuilder.h"
#include "components/localization/CultureInfo.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "shared/models/inappevents/InAppEventContentDefaults.h"
#include "ui/pages/events/EventIcons.h"
#include "ui/pages/events/EventRoutes.h"
#include "ui/shell/components/LoadingSpinner.h"

namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026 {

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::InAppEvents::InAppEventContentDefaults;
using Velmora::Shared::Models::InAppEvents::InAppEventContentDTO;
using Velmora::Shared::Models::InAppEvents::WayToUseCard;

namespace {

bool IsBlank(const std::string& text) {
    return Runtime::TextTrim::IsNullOrWhiteSpace(text);
}

// The number of accent classes the cards cycle through; the suffixes run from 0 to 3, and the
// style sheet's classes must match them.
constexpr std::size_t kAccentCount = 4;

}  // namespace

std::string Zentra2026Page::Text(std::string_view key) const {
    return std::string((*Loc)[key]);
}

void Zentra2026Page::GoToStart() {
    Navigation->NavigateTo(EventRoutes::Start(), false, true);
}

// Sets the members in one go after all three answers are in, with loading_ last, so a render sees
// either the spinner or a full set of data.
Runtime::Task<> Zentra2026Page::OnInitializedAsync() {
    if (!FeatureFlags->ShowInAppEvents()) {
        GoToStart();
        co_return;
    }
    const std::string locale = Velmora::Components::CultureInfo::CurrentUICulture().Name();
    const std::string eventKey(InAppEventContentDefaults::EventKey);
    // Started together; the page waits for the slowest only.
    auto eventsTask = AuthService->GetVisibleInAppEventsAsync();
    auto contentTask = AuthService->GetInAppEventContentAsync(eventKey, locale);
    auto statusTask = AuthService->GetContestStatusAsync(eventKey);
    // All three are awaited before any result is judged, so the redirect below leaves no request
    // running.
    auto events = co_await std::move(eventsTask);
    auto content = co_await std::move(contentTask);
    auto status = co_await std::move(statusTask);

    // The key is compared without regard to letter case, so the server's spelling may differ from
    // the default's in that respect.
    const auto match = std::find_if(events.begin(), events.end(), [&](const auto& entry) {
        return Runtime::TextCompare::Equals(entry.Key, eventKey,
                                            Runtime::StringComparison::OrdinalIgnoreCase);
    });
    if (match == events.end()) {
        GoToStart();
        co_return;
    }
    matchedEvent_ = *match;
    // Missing content becomes an empty object, so the page still renders: optional parts such as
    // the intro, the cards and the chat link drop out, while the headline element stays.
    content_ = content ? std::move(*content) : InAppEventContentDTO{};
    // May stay empty; the contest card is then left out.
    contestStatus_ = std::move(status);
    loading_ = false;
}

bool Zentra2026Page::IsMobileApp() const {
    return Runtime::TextCompare::Equals(AuthService->AppType(), MobileAppType,
                                        Runtime::StringComparison::OrdinalIgnoreCase);
}

// Eligible wins over entered, and a missing status counts as open. ContestTitle and ContestBody
// test in the same order, so class, title and body agree; change all three together.
std::string_view Zentra2026Page::ContestStateClass() const {
    if (contestStatus_ && contestStatus_->IsEligible) return "contest-card--eligible";
    if (contestStatus_ && contestStatus_->HasEntered) return "contest-card--entered";
    return "contest-card--open";
}

std::string Zentra2026Page::ContestTitle() const {
    if (contestStatus_ && contestStatus_->IsEligible) return Text("Event.Contest.EligibleTitle");
    if (contestStatus_ && contestStatus_->HasEntered) return Text("Event.Contest.EnteredTitle");
    return Text("Event.Contest.OpenTitle");
}

std::string Zentra2026Page::ContestBody() const {
    if (contestStatus_ && contestStatus_->IsEligible) return Text("Event.Contest.EligibleBody");
    if (contestStatus_ && contestStatus_->HasEntered) return Text("Event.Contest.EnteredBody");
    // Only the open state has a separate text for the mobile app.
    return Text(IsMobileApp() ? "Event.Contest.MobileBody" : "Event.Contest.OpenBody");
}

void Zentra2026Page::AskSampleQuestion(const std::string& question) {
    if (IsBlank(question)) return;
    // Set before navigating, so the question is already waiting when the start page opens.
    DataTransfer->PendingChatQuestion = question;
    Navigation->NavigateTo(EventRoutes::Start(), false, false);
}

void Zentra2026Page::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "event-page"}, {"data-scope", "event-page"}}, [&] {
        if (loading_) {
            b.Element("div", {{"class", "event-page__loading"}},
                      [&] { b.Component<LoadingSpinner>(); });
        } else if (!matchedEvent_) {
            // Initialization clears loading_ only after setting matchedEvent_, so this is a guard:
            // it leaves the wrapper empty and keeps the next branch from reading an empty
            // optional.
            return;
        } else if (static_cast<int>(matchedEvent_->State) != 0) {
            // Any state other than 0 ends up here, not just one particular value.
            BuildThankYou(b);
        } else {
            BuildMain(b);
        }
    });
}

// Shared by the main and thank-you pages, each of which calls it inside its own hero section.
// Despite the name it also writes the page's h1.
void Zentra2026Page::BuildEyebrow(RenderTreeBuilder& b) {
    b.Element("p", {{"class", "event-hero__eyebrow"}}, [&] {
        b.Markup(EventIcons::Sparkle());
        b.Text(Text("Event.Eyebrow"));
    });
    b.Element("h1", {{"class", "event-hero__headline"}}, content_.Headline);
}

void Zentra2026Page::BuildThankYou(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "event-hero"}}, [&] { BuildEyebrow(b); });
    b.Element("section", {{"class", "event-thanks"}}, [&] {
        b.Element("h2", {{"class", "event-thanks__headline"}}, content_.ThankYouHeadline);
        b.Element("p", {{"class", "event-thanks__body"}}, content_.ThankYouBody);
        // The link's text comes from the content, so a blank label means no link, here and below
        // the usage cards.
        if (!IsBlank(content_.OpenChatCtaLabel)) BuildStartLink(b, false);
    });
}

void Zentra2026Page::BuildMain(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "event-hero"}}, [&] {
        BuildEyebrow(b);
        if (!IsBlank(content_.Intro)) {
            b.Element("p", {{"class", "event-hero__intro"}}, content_.Intro);
        }
        b.Element("p", {{"class", "event-hero__note"}}, [&] {
            b.Markup(EventIcons::Note());
            b.Text(Text("Event.Note"));
        });
    });
    // A member who has entered keeps seeing the card after the contest closes; one who hasn't sees
    // it only while it is open. IsEligible alone doesn't bring it up.
    if (contestStatus_ && (contestStatus_->HasEntered || contestStatus_->IsOpen)) {
        BuildContestCard(b);
    }
    if (!content_.WaysToUse.empty()) BuildWaysToUse(b);
}

void Zentra2026Page::BuildContestCard(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "contest-card " + std::string(ContestStateClass())}}, [&] {
        b.Content(EventIcons::Trophy());
        b.Element("span", {{"class", "contest-card__label"}}, Text("Event.Contest.Label"));
        b.Element("h2", {{"class", "contest-card__title"}}, ContestTitle());
        b.Element("p", {{"class", "contest-card__body"}}, ContestBody());
    });
}

void Zentra2026Page::BuildWaysToUse(RenderTreeBuilder& b) {
    b.Element("section", {{"class", "event-ways"}}, [&] {
        b.Element("header", {{"class", "event-ways__header"}}, [&] {
            b.Element("h2", {{"class", "event-ways__title"}}, Text("Event.WaysTitle"));
            b.Element("p", {{"class", "event-ways__subtitle"}}, Text("Event.WaysSubtitle"));
        });
        b.Element("div", {{"class", "event-ways__grid"}}, [&] {
            for (std::size_t i = 0; i < content_.WaysToUse.size(); ++i) {
                // Keyed by position, as the cards' own texts may repeat.
                b.Key(static_cast<std::int64_t>(i));
                BuildCard(b, content_.WaysToUse[i], i);
            }
        });
        if (!IsBlank(content_.OpenChatCtaLabel)) {
            b.Element("div", {{"class", "event-ways__cta"}}, [&] { BuildStartLink(b, true); });
        }
    });
}

void Zentra2026Page::BuildCard(RenderTreeBuilder& b, const WayToUseCard& card, std::size_t index) {
    // The accent follows from the position: card 5 gets 5 % 4 = 1, the same as card 1.
    const std::string accent =
        "event-card event-card--accent-" + std::to_string(index % kAccentCount);
    b.Element("article", {{"class", accent}}, [&] {
        b.Content(EventIcons::Category(card.Icon));
        b.Element("h3", {{"class", "event-card__title"}}, card.Title);
        if (!IsBlank(card.Body)) b.Element("p", {{"class", "event-card__body"}}, card.Body);
        // Blank questions are dropped first, so a card with nothing to ask gets no empty questions
        // block. The pointers refer to strings held by the card, which is not changed during the
        // build.
        std::vector<const std::string*> questions;
        for (const auto& question : card.SampleQuestions) {
            if (!IsBlank(question)) questions.push_back(&question);
        }
        if (questions.empty()) return;
        b.Element("div", {{"class", "event-card__questions"}}, [&] {
            for (const std::string* question : questions) {
                b.Element("button", {{"type", "button"}, {"class", "event-card__question"}}, [&] {
                    // The handler takes its own copy of the text because it runs on a later click,
                    // when the local list of pointers is gone.
                    b.OnClick([this, text = *question] { AskSampleQuestion(text); });
                    // The question is the server's: it runs in its own direction.
                    b.Element("span", {{"class", "event-card__question-text"}}, *question);
                    b.Markup(EventIcons::Arrow());
                });
            }
        });
    });
}

// The label is written unchecked, so callers test it for blank first. The arrow is used under the
// usage cards and left off on the thank-you page.
void Zentra2026Page::BuildStartLink(RenderTreeBuilder& b, bool withArrow) {
    b.Element("a", {{"class", "event-cta"}, {"href", EventRoutes::Start()}}, [&] {
        b.Text(content_.OpenChatCtaLabel);
        if (withArrow) b.Markup(EventIcons::Arrow());
    });
}

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
