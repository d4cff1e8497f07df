/*
 * Three events of the data transfer service drive this dialog, leading to Drain, ShowNextHeld and
 * Preview. These decide what is on display: current_ for an announcement or preview_ for a clicked
 * badge, with at most one of them set. Choosing a badge also raises showPending_, and the render
 * that follows lets OnAfterRenderAsync open the dialog through the page script, so the content is
 * in place before it appears. DismissAndShowNext closes the dialog, clears the badge and, after an
 * announcement, fetches the next one waiting.
 */
#include "ui/pages/gamification/BadgeEarnedModal.h"

#include <algorithm>

#include "components/RenderTreeBuilder.h"
#include "components/interop/JSObjectReference.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/text/TextCompare.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Gamification {

using Velmora::Components::RenderTreeBuilder;

namespace {

// Must match the id that BuildRenderTree gives the dialog element; both come from the same
// constant.
std::string Selector() {
    return "#" + std::string(Velmora::Names::Dialogs::BadgeEarned);
}

// The icon keywords of the positions 3 to 6, tested on a newly earned badge's icon name.
constexpr std::string_view kCommunityIcon = "community";
constexpr std::string_view kLearningIcons[] = {"book", "learn"};
constexpr std::string_view kStreakIcon = "flame";
constexpr std::string_view kSpecialtyIcon = "specialty";

// The test is case-sensitive, and an empty part would match every text.
bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

// The callbacks capture this, so the subscriptions are kept in members for Dispose to release.
void BadgeEarnedModal::OnInitialized() {
    badgeEarned_ = DataTransfer->OnBadgeEarned.Subscribe([this] { HandleBadgeEarned(); });
    streamEnded_ = DataTransfer->OnChatStreamEnded.Subscribe([this] { HandleChatStreamEnded(); });
    previewRequested_ = DataTransfer->OnBadgePreviewRequested.Subscribe(
        [this](const BadgeProgressDTO& badge) { HandleBadgePreviewRequested(badge); });
}

// After this the service must no longer reach the component, since a callback would run on a
// destroyed object.
void BadgeEarnedModal::Dispose() {
    badgeEarned_.Reset();
    streamEnded_.Reset();
    previewRequested_.Reset();
}

// The handler does not wait for Drain to finish. Like the other two handlers it goes through
// InvokeAsync instead of touching the dialog's state directly.
void BadgeEarnedModal::HandleBadgeEarned() {
    Runtime::FireAndForget(InvokeAsync([this] { Drain(); }), "showing earned badges");
}

void BadgeEarnedModal::HandleChatStreamEnded() {
    Runtime::FireAndForget(InvokeAsync([this] { ShowNextHeld(); }), "showing a held badge");
}

// The badge is captured by value because the reference may no longer be valid when the lambda
// runs.
void BadgeEarnedModal::HandleBadgePreviewRequested(const BadgeProgressDTO& badge) {
    Runtime::FireAndForget(InvokeAsync([this, badge] { Preview(badge); }), "previewing a badge");
}

// Call this only when neither current_ nor preview_ is set: it overwrites the one and leaves the
// other alone. It does not render, so the caller must follow with StateHasChanged. An announcement
// opens plainly, hence celebrate_ is false.
void BadgeEarnedModal::MakeCurrent(BadgeEarnedResult badge) {
    current_ = std::move(badge);
    showPending_ = true;
    celebrate_ = false;
}

// Empties the service's queue in one go. With three badges queued and nothing on display, the
// first becomes current and the other two are held; during a chat stream all three are held.
void BadgeEarnedModal::Drain() {
    std::optional<BadgeEarnedResult> badge;
    while (DataTransfer->TryDequeueBadgeNotification(badge) && badge) {
        // Checked again for each badge, because MakeCurrent in an earlier round sets current_ and
        // sends the following ones to held_.
        if (DataTransfer->IsChatStreaming || current_ || preview_) {
            held_.push_back(std::move(*badge));
        } else {
            MakeCurrent(std::move(*badge));
        }
    }
    StateHasChanged();
}

// Brings up a single badge once a chat stream ends; the rest stay in held_ and follow as the
// member dismisses each one.
void BadgeEarnedModal::ShowNextHeld() {
    if (current_ || preview_ || held_.empty()) return;
    MakeCurrent(std::move(held_.front()));
    held_.pop_front();
    StateHasChanged();
}

void BadgeEarnedModal::Preview(BadgeProgressDTO badge) {
    // Clearing the announcement keeps the rule that current_ and preview_ are not set together.
    current_.reset();
    // Both flags are read before the move below, which leaves the badge's contents unspecified.
    previewEarned_ = badge.IsEarned;
    celebrate_ = badge.IsEarned;
    preview_ = std::move(badge);
    showPending_ = true;
    StateHasChanged();
}

// Runs after each render, but acts only when a newly chosen badge is waiting to be opened.
Runtime::Task<> BadgeEarnedModal::OnAfterRenderAsync(bool) {
    if (!showPending_ || (!current_ && !preview_)) co_return;
    // Cleared before the first await; otherwise a render during the script call would open the
    // dialog a second time.
    showPending_ = false;
    const bool celebrate = std::exchange(celebrate_, false);
    const std::string selector = Selector();
    try {
        // Only a preview of an earned badge sets celebrate_. Its tier then picks the effect,
        // ignoring case, so "Platinum" and "platinum" both get the grand one.
        if (!celebrate) {
            co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ShowModal, selector);
        } else if (Runtime::TextCompare::Equals(Tier(), CelebrationTier,
                                                Runtime::StringComparison::OrdinalIgnoreCase)) {
            co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::CelebrateGrandBadge,
                                         selector);
        } else {
            co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::CelebrateBadge, selector);
        }
    } catch (...) {
        // The badge stays on display; the member can still dismiss it.
    }
}

// Closing goes through the script first, then the state is cleared. The selector is a local of the
// coroutine, so it stays alive across the awaits.
Runtime::Task<> BadgeEarnedModal::DismissAndShowNext() {
    const std::string selector = Selector();
    try {
        auto dialog = co_await JS->InvokeAsync<Velmora::Components::JSObjectReference>(
            Velmora::Names::ScriptFunctions::FindDialog, selector);
        co_await dialog.InvokeVoidAsync(Velmora::Names::Dialogs::HideMethod);
    } catch (...) {
        // A dialog that would not close is cleared all the same.
    }
    if (preview_) {
        preview_.reset();
        previewEarned_ = false;
        StateHasChanged();
        co_return;
    }
    // Cleared and rendered before the pause, so a badge arriving meanwhile finds the display free
    // and can be shown at once.
    current_.reset();
    StateHasChanged();
    co_await Runtime::Delay(NextBadgePause);
    // Work that arrived during the pause may already show a badge; it is not replaced.
    if (current_ || preview_ || DataTransfer->IsChatStreaming) co_return;
    std::optional<BadgeEarnedResult> next;
    // Badges already held come before those still in the service's queue. If both are empty, next
    // stays empty and the dialog remains closed.
    if (!held_.empty()) {
        next = std::move(held_.front());
        held_.pop_front();
    } else {
        DataTransfer->TryDequeueBadgeNotification(next);
    }
    if (!next) co_return;
    MakeCurrent(std::move(*next));
    StateHasChanged();
}

// previewEarned_ was copied when the preview began. With no preview the answer is false, so the
// header and button use the wording for an earned badge.
bool BadgeEarnedModal::IsUnearnedPreview() const {
    return preview_ && !previewEarned_;
}

std::string BadgeEarnedModal::GetHeaderText() const {
    return Text(IsUnearnedPreview() ? "BadgeDialog.LockedHeader" : "BadgeDialog.EarnedHeader");
}

std::string BadgeEarnedModal::GetDismissButtonText() const {
    return Text(IsUnearnedPreview() ? "Common.Close" : "BadgeDialog.Confirm");
}

// Shared lookup for name and description, with the preview taking precedence. The dialog is
// rendered even when it shows no badge; the key is then empty and so is the result, without a
// lookup for a bare prefix and suffix.
std::string BadgeEarnedModal::BadgeText(std::string_view suffix, const std::string& previewText,
                                        const std::string& currentText) const {
    // Mixing a string with a literal makes this expression a temporary string, which the const
    // reference keeps alive to the end of the method.
    const std::string& key = preview_ ? preview_->BadgeKey : current_ ? current_->BadgeKey : "";
    if (key.empty()) return {};
    const std::string fallback = preview_ ? previewText : current_ ? currentText : "";
    return BadgeVocabulary::TextOr(
        *Loc, std::string(BadgeVocabulary::BadgePrefix) + key + std::string(suffix), fallback);
}

std::string BadgeEarnedModal::GetBadgeName() const {
    // Both arguments are evaluated before the call, so each optional needs its own check even
    // though only one text is used.
    return BadgeText(BadgeVocabulary::NameSuffix, preview_ ? preview_->Name : "",
                     current_ ? current_->Name : "");
}

std::string BadgeEarnedModal::GetBadgeDescription() const {
    return BadgeText(BadgeVocabulary::DialogDescriptionSuffix,
                     preview_ ? preview_->Description : "", current_ ? current_->Description : "");
}

int BadgeEarnedModal::GetBadgePoints() const {
    if (preview_) return preview_->PointsAwarded;
    if (current_) return current_->PointsAwarded;
    return 0;
}

// Same rule as on the card: 5 towards 20 gives 25, more than the threshold stays at 100, and no
// preview or a threshold of zero or less gives 0.
double BadgeEarnedModal::GetPreviewProgressPercent() const {
    if (!preview_ || preview_->Threshold <= 0) return 0.0;
    return std::min(static_cast<double>(preview_->CurrentProgress) / preview_->Threshold * 100.0,
                    100.0);
}

// The label, the CSS class and the choice of celebration all take the tier from here, so they
// agree on which badge is meant.
std::string BadgeEarnedModal::Tier() const {
    if (preview_) return preview_->Tier;
    if (current_) return current_->Tier;
    return {};
}

std::string BadgeEarnedModal::GetTierLabel() const {
    const std::string tier = Tier();
    if (tier.empty()) return {};
    return BadgeVocabulary::TextOr(*Loc, std::string(BadgeVocabulary::TierPrefix) + tier, tier);
}

std::string BadgeEarnedModal::GetTierClass() const {
    return BadgeVocabulary::TierClass(Tier());
}

std::string BadgeEarnedModal::NewLevelText() const {
    if (!current_ || !current_->NewLevel) return {};
    return std::to_string(*current_->NewLevel);
}

// The level number forms the key, so level 5 looks up the level prefix followed by "5". The title
// sent with the badge is the fallback, or an empty text if there is none.
std::string BadgeEarnedModal::GetLevelTitle() const {
    if (!current_ || !current_->NewLevel) return {};
    return BadgeVocabulary::TextOr(
        *Loc, std::string(BadgeVocabulary::LevelTitlePrefix) + std::to_string(*current_->NewLevel),
        current_->NewLevelTitle.value_or(""));
}

// A preview is matched by its category, an announcement by keywords in its icon name.
std::string_view BadgeEarnedModal::GetBadgeEmoji() const {
    if (preview_) {
        const int position = BadgeVocabulary::CategoryOrder(preview_->Category);
        // Positions 1 and 3 to 7 have an emoji chosen by category and key; another position, such
        // as 2, gets the default.
        if (position == 1 || (position >= 3 && position <= 7)) {
            return BadgeVocabulary::EmojiFor(preview_->Category, preview_->BadgeKey);
        }
        return BadgeVocabulary::DefaultEmoji;
    }
    if (!current_) return BadgeVocabulary::PositionEmoji(7);
    // The first match wins, so the order of the tests matters: an icon name with both "book" and
    // "flame" gets the emoji of position 4, not 5. Names without a known keyword end at position
    // 7.
    const std::string_view icon = current_->IconName;
    if (Contains(icon, BadgeVocabulary::PlatformKeywords[0]))
        return BadgeVocabulary::PlatformEmojiA;
    if (Contains(icon, BadgeVocabulary::PlatformKeywords[3]))
        return BadgeVocabulary::PlatformEmojiB;
    if (Contains(icon, BadgeVocabulary::Categories[0])) return BadgeVocabulary::PlatformEmojiC;
    if (Contains(icon, kCommunityIcon)) return BadgeVocabulary::PositionEmoji(3);
    if (Contains(icon, kLearningIcons[0]) || Contains(icon, kLearningIcons[1])) {
        return BadgeVocabulary::PositionEmoji(4);
    }
    if (Contains(icon, kStreakIcon)) return BadgeVocabulary::PositionEmoji(5);
    if (Contains(icon, kSpecialtyIcon)) return BadgeVocabulary::PositionEmoji(6);
    return BadgeVocabulary::PositionEmoji(7);
}

void BadgeEarnedModal::BuildRenderTree(RenderTreeBuilder& b) {
    const std::string tierClass = GetTierClass();
    b.Element(
        "dialog",
        {{"class", "badge-dialog"},
         {"id", Velmora::Names::Dialogs::BadgeEarned},
         {"data-scope", "badge-dialog"},
         {"aria-labelledby", "velmora-badge-earned-title"}},
        [&] {
            b.Element("div", {{"class", "badge-dialog__frame"}}, [&] {
                b.Element("div", {{"class", "badge-dialog__content"}}, [&] {
                    // The dialog's aria-labelledby names this heading's id, so the two must change
                    // together.
                    b.Element(
                        "h2",
                        {{"class", "badge-dialog__header"}, {"id", "velmora-badge-earned-title"}},
                        GetHeaderText());
                    b.Element("div", {{"class", "badge-dialog__emoji " + tierClass}},
                              GetBadgeEmoji());
                    b.Element("h3", {{"class", "badge-dialog__name"}}, GetBadgeName());
                    b.Element("p", {{"class", "badge-dialog__description"}}, GetBadgeDescription());
                    b.Element("div", {{"class", "badge-dialog__meta"}}, [&] {
                        b.Element("span", {{"class", "badge-dialog__tier " + tierClass}},
                                  GetTierLabel());
                        b.Element(
                            "span", {{"class", "badge-dialog__points"}},
                            "+" + std::to_string(GetBadgePoints()) + " " + Text("Badge.Points"));
                    });
                    // A true result implies that preview_ is set, which makes the dereferences in
                    // this branch valid.
                    if (IsUnearnedPreview()) {
                        b.Element("div", {{"class", "badge-dialog__progress"}}, [&] {
                            b.Element("div", {{"class", "badge-dialog__track"}}, [&] {
                                b.Element("div", {{"class", "badge-dialog__fill"},
                                                  {"style", "width: " +
                                                                BadgeVocabulary::StyleNumber(
                                                                    GetPreviewProgressPercent()) +
                                                                "%"}});
                            });
                            b.Element("span", {},
                                      std::to_string(preview_->CurrentProgress) +
                                          std::string(BadgeVocabulary::Separator) +
                                          std::to_string(preview_->Threshold));
                        });
                    } else if (current_ && current_->LeveledUp && current_->NewLevelTitle) {
                        // Shown only for an announcement that brings both a level-up and a title;
                        // the localized title may still replace the one sent.
                        b.Element("p", {{"class", "badge-dialog__level-up"}},
                                  std::string((*Loc)("BadgeDialog.LevelUp", NewLevelText(),
                                                     GetLevelTitle())));
                    }
                    b.Element("button",
                              {{"type", "button"}, {"class", "btn btn-primary badge-dialog__ok"}},
                              [&] {
                                  b.OnClick([this] { return DismissAndShowNext(); });
                                  b.Text(GetDismissButtonText());
                              });
                });
            });
        });
}

}  // namespace Velmora::UI::Shared::Components::Gamification
