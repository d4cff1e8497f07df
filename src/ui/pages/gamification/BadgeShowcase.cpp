/*
 * Loads the member's gamification profile and badges from the API and lays them out as a page of
 * cards grouped by category, with filters and an install section. OnInitializedAsync starts
 * LoadDataAsync, which fetches both, may request a retroactive award, reports the visit and loads
 * again when either could have changed something. The data lives in profile_ and badges_; the
 * filter and install lists are rebuilt on each content render and only point into badges_. A
 * clicked card leads to a preview request on the data transfer service, which the badge dialog
 * listens to.
 */
#include "ui/pages/gamification/BadgeShowcase.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/tasks/ExceptionMessage.h"
#include "shared/models/gamification/BadgeEarnedResult.h"
#include "shared/services/ApiClientNames.h"
#include "ui/pages/gamification/BadgeCard.h"
#include "ui/pages/gamification/LevelProgressBar.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/components/LoadingSpinner.h"

namespace Velmora::UI::Shared::Components::Gamification {

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::Gamification::BadgeEarnedResult;
using Velmora::Shared::Models::Gamification::UserGamificationProfileDTO;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

using Client = std::shared_ptr<Runtime::HttpClient>;

}  // namespace

// With the feature switched off the member is sent to the start page and nothing is loaded.
Runtime::Task<> BadgeShowcase::OnInitializedAsync() {
    if (!FeatureFlags->ShowGamification()) {
        Navigation->NavigateTo("/", false, true);
        co_return;
    }
    co_await LoadDataAsync();
}

// The client comes by reference, so a caller must await this while its own pointer lives, as the
// three callers here do. Errors pass to the caller; if the second request fails, profile_ is
// already new while badges_ is still the old list.
Runtime::Task<> BadgeShowcase::LoadProfileAndBadgesAsync(const Client& client) {
    const std::string profilePath = ApiUrlBuilder->GamificationProfile();
    profile_ =
        co_await Runtime::HttpJson::GetFromJsonAsync<std::optional<UserGamificationProfileDTO>>(
            client, profilePath);
    const std::string badgesPath = ApiUrlBuilder->GamificationBadges();
    auto badges =
        co_await Runtime::HttpJson::GetFromJsonAsync<std::optional<std::vector<BadgeProgressDTO>>>(
            client, badgesPath);
    // A JSON null counts as an empty list. The assignment invalidates pointers taken from the
    // former badges_.
    badges_ = badges ? std::move(*badges) : std::vector<BadgeProgressDTO>{};
}

Runtime::Task<> BadgeShowcase::AwardRetroactivelyAsync(const Client& client) {
    // Set before the request, so a failed attempt is not repeated by a later load.
    retroactiveAttempted_ = true;
    try {
        const std::string path = ApiUrlBuilder->GamificationRetroactive();
        co_await client->PostAsync(path, nullptr);
        // Loads again so that badges just awarded appear. If the post throws, this is skipped and
        // the data already loaded stays.
        co_await LoadProfileAndBadgesAsync(client);
    } catch (...) {
        // The award is a courtesy; the page shows what it has.
    }
}

// Tells the server that the page was opened, which may itself earn a badge. Failures stay inside,
// so they cannot disturb the data already loaded.
Runtime::Task<> BadgeShowcase::ReportVisitAsync(const Client& client) {
    try {
        const std::string path = ApiUrlBuilder->GamificationVisitProgressPage();
        const auto response = co_await client->PostAsync(path, nullptr);
        if (!response->IsSuccessStatusCode()) co_return;
        const auto badge =
            co_await Runtime::HttpJson::ReadFromJsonAsync<std::optional<BadgeEarnedResult>>(
                response->Content());
        // A null answer or one without a badge key means that the visit earned nothing.
        if (!badge || badge->BadgeKey.empty()) co_return;
        // Queued before the reload, so the announcement is kept even if the reload fails. The
        // reload then lets the card appear as earned.
        DataTransfer->EnqueueBadgeNotifications({*badge});
        co_await LoadProfileAndBadgesAsync(client);
    } catch (...) {
        // A visit that could not be reported changes nothing on the page.
    }
}

// Rendering happens twice: once for the spinner and once for the result. The catch-all lets the
// code reach the reset of loading_ after a failure, so the spinner does not stay forever.
Runtime::Task<> BadgeShowcase::LoadDataAsync() {
    loading_ = true;
    StateHasChanged();
    try {
        gamificationEnabled_ = co_await AuthService->IsGamificationEnabledAsync();
        // A member who has gamification switched off causes no badge requests, and the page shows
        // a notice with a link to the settings.
        if (gamificationEnabled_) {
            auto client = HttpClientFactory->CreateClient(
                Velmora::Shared::Services::ApiClientNames::Authenticated);
            co_await LoadProfileAndBadgesAsync(client);
            // Tried only for a loaded profile with no badges at all.
            if (!retroactiveAttempted_ && profile_ && profile_->TotalBadgesEarned == 0) {
                co_await AwardRetroactivelyAsync(client);
            }
            // Comes after the retroactive check, because a badge earned by the visit could raise
            // the total above zero and suppress that award.
            co_await ReportVisitAsync(client);
        }
    } catch (...) {
        std::cerr << "Loading the badges failed: "
                  << Runtime::ExceptionMessage(std::current_exception()) << '\n';
    }
    loading_ = false;
    StateHasChanged();
}

void BadgeShowcase::SetFilter(std::string filter) {
    activeFilter_ = std::move(filter);
    StateHasChanged();
}

// Filters, sorts and groups in that order. The result points into badges_ and is valid only until
// that vector is replaced. The all filter has no branch of its own: a value that matches none of
// the three keeps every badge.
std::vector<BadgeShowcase::Group> BadgeShowcase::GetFilteredCategories() const {
    std::vector<const BadgeProgressDTO*> selected;
    for (const auto& badge : badges_) {
        bool keep = true;
        if (activeFilter_ == EarnedFilter) {
            keep = badge.IsEarned;
        } else if (activeFilter_ == InProgressFilter) {
            // A hidden unearned badge is left out here so that its progress stays secret. With
            // progress 3 it fails the zero test for locked badges as well and appears only in the
            // unfiltered list.
            keep = !badge.IsEarned && !badge.IsHidden && badge.CurrentProgress > 0;
        } else if (activeFilter_ == LockedFilter) {
            keep = !badge.IsEarned && badge.CurrentProgress == 0;
        }
        if (keep) selected.push_back(&badge);
    }
    // Orders by category position, then by tier. Being stable, the sort leaves badges that tie on
    // both in the order the server sent.
    std::stable_sort(selected.begin(), selected.end(), [](const auto* a, const auto* b) {
        const int left = GetCategorySortOrder(a->Category);
        const int right = GetCategorySortOrder(b->Category);
        if (left != right) return left < right;
        return a->TierOrder < b->TierOrder;
    });
    std::vector<Group> groups;
    // Groups appear in the order of their first badge, which carries the sorting over. The search
    // covers all groups instead of just the last, since two categories sharing a sort position can
    // alternate, as in A, B, A, and must still give two groups.
    for (const auto* badge : selected) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.first == badge->Category; });
        if (group == groups.end()) {
            groups.push_back({badge->Category, {}});
            // The insertion may have moved the vector's storage, so the iterator is taken afresh.
            group = std::prev(groups.end());
        }
        group->second.push_back(badge);
    }
    return groups;
}

std::string BadgeShowcase::GetCategoryDisplayName(std::string_view category) const {
    return BadgeVocabulary::TextOr(
        *Loc, std::string(BadgeVocabulary::CategoryPrefix) + std::string(category), category);
}

// Picks the badges for the install section: only the two install badges qualify, and only while
// unearned. The pointers lead into badges_.
std::vector<const BadgeShowcase::BadgeProgressDTO*> BadgeShowcase::GetUnearnedPlatformBadges()
    const {
    std::vector<const BadgeProgressDTO*> result;
    for (const auto& badge : badges_) {
        if (badge.Category == BadgeVocabulary::Categories[0] && !badge.IsEarned &&
            (badge.BadgeKey == InstallBadge1 || badge.BadgeKey == InstallBadge2)) {
            result.push_back(&badge);
        }
    }
    return result;
}

// Builds the same key as the card does, so a badge has one name in both places.
std::string BadgeShowcase::GetBadgeName(const BadgeProgressDTO& badge) const {
    return BadgeVocabulary::TextOr(*Loc,
                                   std::string(BadgeVocabulary::BadgePrefix) + badge.BadgeKey +
                                       std::string(BadgeVocabulary::NameSuffix),
                                   badge.Name);
}

void BadgeShowcase::NavigateToInstall() {
    Navigation->NavigateTo(InstallRoute, false, false);
}

// A mystery badge does not open, as the dialog would show its real name and description. Once
// earned, a hidden badge opens like the others.
void BadgeShowcase::HandleBadgeClicked(const BadgeProgressDTO& badge) {
    if (badge.IsHidden && !badge.IsEarned) return;
    DataTransfer->RequestBadgePreview(badge);
}

void BadgeShowcase::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "badge-showcase"}, {"data-scope", "badge-showcase"}}, [&] {
        // Loading is tested first because gamificationEnabled_ is not settled until the load has
        // asked for it.
        if (loading_) {
            b.Component<LoadingSpinner>();
        } else if (!gamificationEnabled_) {
            b.Element("div", {{"class", "badge-showcase__notice"}}, [&] {
                b.Element("p", {}, Text("Badges.SwitchedOff"));
                b.Element("a", {{"href", SettingsRoute}}, Text("Badges.SettingsLink"));
            });
        } else {
            BuildContent(b);
        }
    });
}

void BadgeShowcase::BuildContent(RenderTreeBuilder& b) {
    b.Element("h1", {{"class", "badge-showcase__title"}}, Text("Badges.Title"));
    b.Element("p", {{"class", "badge-showcase__subtitle"}}, Text("Badges.Subtitle"));
    // BuildProfile dereferences profile_ without a check of its own, so this test must stay. After
    // a failed load the rest of the page is still drawn.
    if (profile_) BuildProfile(b);
    const auto install = GetUnearnedPlatformBadges();
    // Needs both an install menu worth showing and an install badge left to earn.
    if (InstallMenuService->ShouldShowInstallMenu() && !install.empty()) BuildInstall(b, install);
    BuildFilters(b);
    const auto groups = GetFilteredCategories();
    for (const auto& [category, badges] : groups) {
        // The prefixes here and below keep a category and a badge with the same text from sharing
        // a key.
        b.Key("category:" + category);
        b.Element("section", {{"class", "badge-showcase__category"}}, [&] {
            b.Element("h2", {{"class", "badge-showcase__category-title"}},
                      GetCategoryDisplayName(category));
            b.Element("div", {{"class", "badge-showcase__grid"}}, [&] {
                for (const auto* badge : badges) {
                    b.Key("badge:" + badge->BadgeKey);
                    b.Component<BadgeCard>([&](BadgeCard& card) {
                        // The card receives its own copy and so does not depend on the life of
                        // badges_.
                        card.Badge = *badge;
                        card.OnBadgeClicked =
                            Callback<BadgeProgressDTO>([this](const BadgeProgressDTO& clicked) {
                                HandleBadgeClicked(clicked);
                            });
                    });
                }
            });
        });
    }
    // Also reached when badges exist but the chosen filter matches none of them.
    if (groups.empty()) {
        b.Element("div", {{"class", "badge-showcase__notice"}}, Text("Badges.None"));
    }
}

void BadgeShowcase::BuildProfile(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "badge-showcase__profile"}}, [&] {
        b.Component<LevelProgressBar>([&](LevelProgressBar& bar) { bar.Profile = *profile_; });
        b.Element("div", {{"class", "badge-showcase__tiers"}}, [&] {
            const std::pair<std::string_view, int> tiers[] = {
                {"bronze", profile_->BronzeBadges},
                {"silver", profile_->SilverBadges},
                {"gold", profile_->GoldBadges},
                {"platinum", profile_->PlatinumBadges}};
            for (const auto& [tier, count] : tiers) {
                // Tiers without a badge get no chip: 2 bronze, 0 silver, 1 gold and 0 platinum
                // give two chips.
                if (count <= 0) continue;
                b.Key(std::string(tier));
                b.Element("span", {{"class", "tier-chip " + BadgeVocabulary::TierClass(tier)}},
                          std::to_string(count) + " " +
                              Text(std::string(BadgeVocabulary::TierPrefix) + std::string(tier)));
            }
        });
    });
}

void BadgeShowcase::BuildInstall(RenderTreeBuilder& b,
                                 const std::vector<const BadgeProgressDTO*>& badges) {
    b.Element("section", {{"class", "badge-showcase__install"}}, [&] {
        Icon::Draw(b, Icons::Download, "icon--large badge-showcase__install-icon");
        b.Element("h2", {}, Text("Badges.InstallTitle"));
        b.Element("p", {}, Text("Badges.InstallText"));
        for (const auto* badge : badges) {
            b.Key(badge->BadgeKey);
            const auto& key = badge->BadgeKey;
            // Starts with the emoji for keys without a known keyword; the first keyword found
            // below replaces it.
            std::string_view emoji = BadgeVocabulary::PlatformEmojiC;
            if (key.find(BadgeVocabulary::PlatformKeywords[1]) != std::string::npos) {
                emoji = BadgeVocabulary::PlatformEmojiA;
            } else if (key.find(BadgeVocabulary::PlatformKeywords[2]) != std::string::npos) {
                emoji = InstallEmoji;
            } else if (key.find(BadgeVocabulary::PlatformKeywords[3]) != std::string::npos) {
                emoji = BadgeVocabulary::PlatformEmojiB;
            }
            b.Element("div", {{"class", "badge-showcase__install-card"}}, [&] {
                b.Element("span", {{"class", "badge-showcase__install-emoji"}}, emoji);
                b.Element("strong", {}, GetBadgeName(*badge));
                b.Element("span", {},
                          Text("Tier.bronze") + std::string(BadgeVocabulary::Separator) +
                              std::to_string(badge->PointsAwarded) + " " + Text("Badge.Points"));
                b.Element("button", {{"type", "button"}, {"class", "btn btn-primary"}}, [&] {
                    b.OnClick([this] { NavigateToInstall(); });
                    b.Text(Text("Badges.InstallAction"));
                });
            });
        }
    });
}

void BadgeShowcase::BuildFilters(RenderTreeBuilder& b) {
    // Pairs the value stored in activeFilter_ with the localization key of its label.
    // GetFilteredCategories compares against the same constants, so a new filter needs a branch
    // there too.
    const std::pair<std::string_view, std::string_view> filters[] = {
        {AllFilter, "Badges.FilterAll"},
        {EarnedFilter, "Badges.FilterEarned"},
        {InProgressFilter, "Badges.FilterInProgress"},
        {LockedFilter, "Badges.FilterLocked"}};
    b.Element("div", {{"class", "badge-showcase__filters"}, {"role", "group"}}, [&] {
        for (const auto& [value, label] : filters) {
            b.Key(std::string(value));
            const bool active = activeFilter_ == value;
            b.Element(
                "button",
                {{"type", "button"},
                 {"class", std::string("badge-filter") + (active ? " badge-filter--active" : "")},
                 {"data-filter", value}},
                [&] {
                    // The handler owns a copy of the value because it runs after this loop and its
                    // locals are gone.
                    b.OnClick([this, filter = std::string(value)] { SetFilter(filter); });
                    b.Text(Text(label));
                });
        }
    });
}

}  // namespace Velmora::UI::Shared::Components::Gamification
