/*
 * Draws the library's cards and keeps the filter state typed or chosen above them. Each change of
 * parameters rebuilds the category list and adds missing entries to the cover states; each render
 * filters and sorts the list anew, so the input handlers merely store the text or category. A
 * change of culture asks for another render through a subscription held from initialization to
 * disposal. While the page reports loading, the heading and a spinner stand in for filters and
 * cards.
 */
#include "ui/library/components/ResourceGrid.h"

#include <algorithm>

#include "components/ChangeEventArgs.h"
#include "components/RenderTreeBuilder.h"
#include "components/localization/CultureText.h"
#include "runtime/text/TextCompare.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/components/LogoSpinner.h"
#include "web/Names.h"

namespace Velmora::UI::Library {

namespace {

using Velmora::Components::ChangeEventArgs;
using Velmora::Components::CultureText;
using Velmora::Components::RenderTreeBuilder;
using Velmora::UI::Shared::Components::Icon;
using Velmora::UI::Shared::Components::LogoSpinner;

constexpr const char* kImageClass = "resource-cover";
// This modifier begins with a space because it is appended straight to the base class; the
// first-load one has none, since BuildCard puts the space in itself.
constexpr const char* kImageLoadedModifier = " resource-cover--loaded";
constexpr const char* kImageFirstLoadModifier = "resource-cover--first-load";
// Under the cover: what the card shows until the cover has loaded, and instead of a cover that
// does not load.
const std::string kCoverShadeMarkup = R"(<span class="resource-card__shade" aria-hidden="true">)" +
                                      Icon::Markup(Velmora::Names::Icons::Book, "icon--huge") +
                                      "</span>";

}  // namespace

void ResourceGrid::OnInitialized() {
    cultureChanged_ =
        LocalizationService->OnCultureChanged().Subscribe([this] { HandleCultureChanged(); });
}

// The event may be raised outside the component's own context, so the render request goes through
// InvokeAsync; nobody waits for it, hence the detached call.
void ResourceGrid::HandleCultureChanged() {
    Runtime::FireAndForget(InvokeAsync([this] { StateHasChanged(); }), "resource grid re-render");
}

void ResourceGrid::Dispose() {
    // Assigning an empty subscription lets go of the old one, whose handler captures this
    // component.
    cultureChanged_ = {};
}

void ResourceGrid::OnParametersSet() {
    std::vector<std::string> categories;
    // Keeps the first occurrence of each category, so B, A, B gives B, A before the sort below.
    for (const auto& resource : *Resources) {
        if (std::find(categories.begin(), categories.end(), resource.Category) ==
            categories.end()) {
            categories.push_back(resource.Category);
        }
    }
    std::stable_sort(categories.begin(), categories.end(),
                     [](const std::string& left, const std::string& right) {
                         return CultureText::Compare(left, right) < 0;
                     });
    Categories = std::move(categories);
    // An id already known keeps its value, so a cover that has loaded stays marked when the page
    // passes the list again.
    for (const auto& resource : *Resources) ImgLoaded.try_emplace(resource.ResourceId, false);
}

// An empty category or search text means no filter. Both must match otherwise, the category
// exactly and the title as a part of it, ignoring case. The result holds copies, which the sort
// can rearrange without touching the shared list.
std::vector<ResourceGrid::ResourceDTO> ResourceGrid::GetFilteredResources() const {
    std::vector<ResourceDTO> shown;
    for (const auto& resource : *Resources) {
        if (!selectedCategory_.empty() && resource.Category != selectedCategory_) continue;
        if (!searchText_.empty() &&
            !Runtime::TextCompare::Contains(resource.Title, searchText_,
                                            Runtime::StringComparison::OrdinalIgnoreCase)) {
            continue;
        }
        shown.push_back(resource);
    }
    // Equal Order values keep the order of the list: 2, 1a, 1b becomes 1a, 1b, 2.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const ResourceDTO& a, const ResourceDTO& b) { return a.Order < b.Order; });
    return shown;
}

void ResourceGrid::OnImageLoaded(int resourceId) {
    ImgLoaded[resourceId] = true;
}

void ResourceGrid::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Element("section", {{"class", "resource-grid"}, {"data-scope", "resource-grid"}}, [&] {
        builder.Element("header", {{"class", "resource-grid__heading"}},
                        [&] { builder.Element("h1", {}, (*Loc)["ResourceGrid.Heading"].Value()); });
        if (IsLoading) {
            builder.Component<LogoSpinner>([&](LogoSpinner& spinner) {
                spinner.Message = (*Loc)["ResourceGrid.Loading"].Value();
            });
            return;
        }
        BuildFilterBar(builder);
        builder.Element("div", {{"class", "resource-grid__cards"}}, [&] {
            for (const auto& resource : GetFilteredResources()) BuildCard(builder, resource);
        });
    });
}

void ResourceGrid::BuildFilterBar(RenderTreeBuilder& builder) {
    builder.Element("div", {{"class", "resource-grid__filters"}}, [&] {
        builder.Element(
            "input",
            {{"type", "search"},
             {"class", "resource-grid__search"},
             {"placeholder", (*Loc)["ResourceGrid.SearchPlaceholder"].Value()},
             {"aria-label", (*Loc)["ResourceGrid.SearchPlaceholder"].Value()},
             {"value", searchText_}},
            [&] { builder.OnInput([this](const ChangeEventArgs& e) { searchText_ = e.Text(); }); });
        builder.Element("select",
                        {{"class", "resource-grid__category"},
                         {"aria-label", (*Loc)["ResourceGrid.CategoryLabel"].Value()},
                         {"value", selectedCategory_}},
                        [&] {
                            builder.OnChange(
                                [this](const ChangeEventArgs& e) { selectedCategory_ = e.Text(); });
                            // The empty value is what GetFilteredResources reads as no category
                            // filter.
                            builder.Element("option", {{"value", ""}},
                                            (*Loc)["ResourceGrid.AllCategories"].Value());
                            for (const auto& category : Categories) {
                                builder.Key(category);
                                builder.Element("option", {{"value", category}}, category);
                            }
                        });
    });
}

void ResourceGrid::BuildCard(RenderTreeBuilder& builder, const ResourceDTO& resource) {
    // Captured by value in the click handler: the resource refers to an element of the temporary
    // filtered list, which is gone once the cards are built.
    const ResourceClick click{resource.ResourceId, resource.Title, resource.CoverImageUrl};
    std::string imageClass = kImageClass;
    // With both modifiers the result is "resource-cover resource-cover--loaded
    // resource-cover--first-load".
    if (ImgLoaded[resource.ResourceId]) imageClass += kImageLoadedModifier;
    imageClass += ' ';
    if (FirstTimeLoad) imageClass += kImageFirstLoadModifier;
    // The key ties a card to its resource, so filtering does not hand one card's image element to
    // another resource.
    builder.Key(resource.ResourceId);
    // A button, so that the keyboard opens a card as the pointer does; its parts are phrasing
    // elements, as a button's content must be.
    builder.Element("button", {{"type", "button"}, {"class", "resource-card"}}, [&] {
        builder.OnClick([this, click] { return OnResourceClicked.InvokeAsync(click); });
        builder.Element(
            "img",
            {{"src", resource.CoverImageUrl}, {"alt", resource.Title}, {"class", imageClass}},
            [&] { builder.OnLoad([this, id = resource.ResourceId] { OnImageLoaded(id); }); });
        builder.Markup(kCoverShadeMarkup);
        builder.Element("span", {{"class", "resource-card__info"}}, [&] {
            builder.Element("span", {{"class", "resource-card__title"}}, resource.Title);
            builder.Element("span", {{"class", "resource-card__category"}}, resource.Category);
        });
    });
}

}  // namespace Velmora::UI::Library
