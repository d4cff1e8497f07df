/*
 * Declares a component that keeps a member's profile and badge list as its own state and derives
 * filtered, grouped and named views from them for drawing. Loading is split into coroutines that
 * pass one shared HTTP client along, and drawing into builder methods that pass the render tree
 * along. The derived views are const and carry pointers to badges, not copies, so they depend on
 * the badge list staying unchanged while they are in use.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/routing/NavigationManager.h"
#include "runtime/http/IHttpClientFactory.h"
#include "shared/models/gamification/BadgeProgressDTO.h"
#include "shared/models/gamification/UserGamificationProfileDTO.h"
#include "shared/services/AuthService.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IInstallMenuService.h"
#include "ui/pages/gamification/BadgeVocabulary.h"
#include "ui/shell/featureflags/IFeatureFlags.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Shared::Components::Gamification {

// The progress page's content: the member's level, tier counts, a filter bar and every badge
// by category. Loading it asks once per instance for the retroactive award of a member without
// badges, and reports each visit (which may itself earn a badge for the badge dialog).
class BadgeShowcase : public Velmora::Components::ComponentBase {
public:
    using BadgeProgressDTO = Velmora::Shared::Models::Gamification::BadgeProgressDTO;
    using Group = std::pair<std::string, std::vector<const BadgeProgressDTO*>>;

    static constexpr std::string_view AllFilter = "all";
    // Shares its text with the badge state in BadgeVocabulary, as LockedFilter does, so a change
    // there changes the filter value too.
    static constexpr std::string_view EarnedFilter = BadgeVocabulary::EarnedState;
    // Spelled out here because BadgeVocabulary defines only the earned and locked states.
    static constexpr std::string_view InProgressFilter = "in-progress";
    static constexpr std::string_view LockedFilter = BadgeVocabulary::LockedState;
    static constexpr std::string_view InstallBadge1 = "desktop-installed";
    static constexpr std::string_view InstallBadge2 = "mobile-app-installed";
    static constexpr std::string_view InstallEmoji = "⬇️";
    static constexpr std::string_view InstallRoute = "/install";
    static constexpr std::string_view SettingsRoute = "/settings";

    Velmora::Components::Inject<FeatureFlags::IFeatureFlags> FeatureFlags{this};
    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Shared::Services::AuthService> AuthService{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IInstallMenuService> InstallMenuService{
        this};
    Velmora::Components::Inject<BadgeVocabulary::Localizer> Loc{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};

    void SetFilter(std::string filter);
    // The selected badges sorted by category order, then tier order (stable), grouped by
    // category in order of first appearance.
    std::vector<Group> GetFilteredCategories() const;
    // Lower sorts first: "Platform" gives 1, "Milestones" gives 9, and a category missing from the
    // table gives 99, which puts it after the known ones.
    static int GetCategorySortOrder(std::string_view category) {
        return BadgeVocabulary::CategoryOrder(category);
    }
    std::string GetCategoryDisplayName(std::string_view category) const;
    // The pointers own nothing; use them before the badge list changes.
    std::vector<const BadgeProgressDTO*> GetUnearnedPlatformBadges() const;
    std::string GetBadgeName(const BadgeProgressDTO& badge) const;
    void NavigateToInstall();
    void HandleBadgeClicked(const BadgeProgressDTO& badge);

    bool IsLoading() const { return loading_; }

protected:
    Runtime::Task<> OnInitializedAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    Runtime::Task<> LoadDataAsync();
    // A coroutine keeps only the reference to a parameter like this one, not the shared_ptr
    // itself, so the caller must hold the client until the returned task has finished. The same
    // goes for the next two methods.
    Runtime::Task<> LoadProfileAndBadgesAsync(const std::shared_ptr<Runtime::HttpClient>& client);
    Runtime::Task<> AwardRetroactivelyAsync(const std::shared_ptr<Runtime::HttpClient>& client);
    Runtime::Task<> ReportVisitAsync(const std::shared_ptr<Runtime::HttpClient>& client);
    void BuildContent(Velmora::Components::RenderTreeBuilder& b);
    void BuildProfile(Velmora::Components::RenderTreeBuilder& b);
    void BuildInstall(Velmora::Components::RenderTreeBuilder& b,
                      const std::vector<const BadgeProgressDTO*>& badges);
    void BuildFilters(Velmora::Components::RenderTreeBuilder& b);
    // Copies the localized text into a string of its own. It has no fallback for a missing key;
    // BadgeVocabulary::TextOr is the variant that takes one.
    std::string Text(std::string_view key) const { return std::string((*Loc)[key]); }

    // Empty from construction on, so it must be checked before a level can be drawn from it.
    std::optional<Velmora::Shared::Models::Gamification::UserGamificationProfileDTO> profile_;
    // Assigning or growing this vector invalidates pointers to its elements, which matters because
    // Group and the list of unearned badges carry raw pointers.
    std::vector<BadgeProgressDTO> badges_;
    std::string activeFilter_{AllFilter};
    // Starts true, so a render that comes before any data reads as loading and not as an empty
    // result.
    bool loading_ = true;
    // Belongs to the instance and is not static, so a newly created component may try once more.
    bool retroactiveAttempted_ = false;
    bool gamificationEnabled_ = true;
};

}  // namespace Velmora::UI::Shared::Components::Gamification
