/*
 * Enters the member into the contest as soon as the component initializes, then shows a single
 * outcome card. Initialization passes two gates, the feature flag and the sign-in check, and each
 * one redirects and stops when it fails. Past them, the service's answer is stored in three flags,
 * which BuildView turns into texts, an icon and a link. Until loading_ is cleared only the spinner
 * is drawn, and a redirect leaves it that way.
 */
#include "ui/pages/events/Zentra2026ContestEntry.h"

#include <boost/describe/enum_to_string.hpp>

#include "components/RenderTreeBuilder.h"
#include "shared/models/contest/ContestEntryStatus.h"
#include "shared/models/inappevents/InAppEventContentDefaults.h"
#include "ui/pages/events/EventIcons.h"
#include "ui/pages/events/EventRoutes.h"
#include "ui/shell/components/LoadingSpinner.h"

namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026 {

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::Contest::ContestEntryStatus;
using Velmora::Shared::Models::InAppEvents::InAppEventContentDefaults;
using Level = IErrorMessageReporter::Level;

namespace {

// A value without a described name is reported as its number, so 7 would become "7" and still show
// up in the report.
std::string StatusName(ContestEntryStatus status) {
    const char* name = boost::describe::enum_to_string(status, nullptr);
    return name ? std::string(name) : std::to_string(static_cast<int>(status));
}

}  // namespace

std::string Zentra2026ContestEntry::Text(std::string_view key) const {
    return std::string((*Loc)[key]);
}

// Builds the tags and extras that all contest link reports share, then adds the outcome fields the
// caller has. It is static and takes the reporter as an argument, so it needs no component
// instance.
void Zentra2026ContestEntry::CaptureContestDeepLinkMessage(IErrorMessageReporter& reporter,
                                                           std::string message, Level level,
                                                           std::string_view stage,
                                                           std::optional<bool> alreadyEntered,
                                                           std::optional<bool> eligible,
                                                           std::optional<std::string> status) {
    IErrorMessageReporter::Fields tags{{"feature", "contest-deep-link"},
                                       {"contest.stage", std::string(stage)},
                                       {"platform", "desktop"}};
    IErrorMessageReporter::Extras extras{
        {"contestKey", std::string(InAppEventContentDefaults::EventKey)},
        {"entryRoute", EventRoutes::ContestEntry()}};
    // This tests whether a value was given, not whether it is true: a false answer is still
    // reported as false, while nullopt leaves the key out.
    if (alreadyEntered) extras["alreadyEntered"] = *alreadyEntered;
    if (eligible) extras["isEligible"] = *eligible;
    if (status && !status->empty()) extras["status"] = std::string(*status);
    reporter.CaptureMessage(std::move(message), level, std::move(tags), std::move(extras));
}

Runtime::Task<> Zentra2026ContestEntry::OnInitializedAsync() {
    if (!FeatureFlags->ShowInAppEvents()) {
        CaptureContestDeepLinkMessage(*Reporter, "Contest link opened with events switched off",
                                      Level::Warning, "switched-off");
        // loading_ stays true here, so no outcome card appears while the navigation takes place.
        Navigation->NavigateTo(EventRoutes::Start(), false, true);
        co_return;
    }
    if (!co_await AuthService->IsAuthenticatedAsync()) {
        CaptureContestDeepLinkMessage(*Reporter, "Contest link opened signed out", Level::Info,
                                      "signed-out");
        const std::string entryRoute = EventRoutes::ContestEntry();
        // The return address is set both directly and through the awaited persistent setter, and
        // both happen before the login page opens, so that login can find the way back.
        DataTransfer->PostLoginReturnUrl = entryRoute;
        co_await DataTransfer->SetPersistentReturnUrlAsync(entryRoute);
        Navigation->NavigateTo(EventRoutes::Login(), false, true);
        co_return;
    }
    // Reported before the request, so an "entering" report with neither "result" nor "no-result"
    // after it points to a call that did not complete.
    CaptureContestDeepLinkMessage(*Reporter, "Entering the contest", Level::Info, "entering");
    const auto result =
        co_await AuthService->EnterContestAsync(std::string(InAppEventContentDefaults::EventKey));
    if (result) {
        // Tells a real answer of "not eligible, not entered" apart from no answer, since the other
        // two flags are false in both cases.
        hasResult_ = true;
        eligible_ = result->IsEligible;
        alreadyEntered_ = result->AlreadyEntered;
        CaptureContestDeepLinkMessage(*Reporter, "Contest entry answered", Level::Info, "result",
                                      result->AlreadyEntered, result->IsEligible,
                                      StatusName(result->Status));
    } else {
        CaptureContestDeepLinkMessage(*Reporter, "Contest entry gave no answer", Level::Warning,
                                      "no-result");
    }
    // Cleared with or without an answer; BuildView has a card for either case.
    loading_ = false;
}

// Picks the card from the stored flags, testing the narrowest case first. It is meaningful only
// once loading has ended: before that it would return the no-result view. Icon points at a shared
// static fragment, so the view doesn't own it.
Zentra2026ContestEntry::View Zentra2026ContestEntry::BuildView() const {
    if (!hasResult_) {
        // The only view that leads to the start page; the others lead to the event page.
        return {"contest-entry--none",          &EventIcons::Info(),
                Text("Contest.NoResultTitle"),  Text("Contest.NoResultBody"),
                Text("Contest.NoResultAction"), EventRoutes::Start()};
    }
    const std::string followUp = Text("Contest.FollowUpAction");
    // Must come before the test of eligible_ alone, which would otherwise give a repeat visitor
    // the trophy card of a first entry.
    if (alreadyEntered_ && eligible_) {
        return {"contest-entry--entered-eligible",
                &EventIcons::Check(),
                Text("Contest.AlreadyEnteredTitle"),
                Text("Contest.AlreadyEnteredBody"),
                followUp,
                FollowUpAddress()};
    }
    if (eligible_) {
        return {"contest-entry--eligible",
                &EventIcons::Trophy(),
                Text("Event.Contest.EligibleTitle"),
                Text("Event.Contest.EligibleBody"),
                followUp,
                FollowUpAddress()};
    }
    // Reached whenever the member is not eligible, including one who had already entered.
    return {"contest-entry--pending",
            &EventIcons::Clock(),
            Text("Event.Contest.EnteredTitle"),
            Text("Event.Contest.EnteredBody"),
            followUp,
            FollowUpAddress()};
}

void Zentra2026ContestEntry::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "contest-entry"}, {"data-scope", "contest-entry"}}, [&] {
        if (loading_) {
            b.Element("div", {{"class", "contest-entry__loading"}},
                      [&] { b.Component<LoadingSpinner>(); });
            return;
        }
        const View view = BuildView();
        b.Element("section", {{"class", "contest-entry__card " + view.StateClass}}, [&] {
            b.Element("div", {{"class", "contest-entry__icon"}}, [&] { b.Content(*view.Icon); });
            b.Element("h1", {{"class", "contest-entry__title"}}, view.Title);
            b.Element("p", {{"class", "contest-entry__body"}}, view.Body);
            b.Element("a", {{"class", "contest-entry__action"}, {"href", view.ActionAddress}},
                      view.ActionLabel);
        });
    });
}

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
