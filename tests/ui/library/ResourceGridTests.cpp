/*
 * Renders the resource grid over a small fixed library and checks what the page shows: the
 * category list, the order and filtering of the cards, the loading state, the covers and the
 * texts. Tests drive the grid through the page's controls or by setting new parameters, then read
 * the result back from the page, often through CardTitles. The library holds a repeated category,
 * a tie in Order and an accented name, which the sorting test relies on.
 */
#include <gtest/gtest.h>

#include "components/localization/CultureInfo.h"
#include "components/localization/StringResourceCatalog.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"
#include "support/shared/FakeAppStorage.h"
#include "ui/library/components/ResourceGrid.h"
#include "ui/shell/UiShellServices.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Library {
namespace {

using Velmora::Components::Testing::TestRenderer;
using ResourceDTO = Velmora::Shared::Models::Resources::ResourceDTO;
using ResourceList = std::shared_ptr<const std::vector<ResourceDTO>>;

ResourceDTO Resource(int id, std::string title, std::string category, int order) {
    ResourceDTO resource;
    resource.ResourceId = id;
    resource.Title = std::move(title);
    resource.Category = std::move(category);
    resource.Order = order;
    // Derived from the id, so the click test can tell which resource a cover address belongs to.
    resource.CoverImageUrl = "cover-" + std::to_string(id) + ".png";
    return resource;
}

// Builds a new list object with equal contents at each call. By Order the cards run 5, 2, 4, 3, 1;
// resources 2 and 4 tie at 1 and keep their list order.
ResourceList Library() {
    return std::make_shared<const std::vector<ResourceDTO>>(std::vector<ResourceDTO>{
        Resource(1, "Renal Dosing", "Zeta", 3), Resource(2, "Fever Guide", "apple", 1),
        Resource(3, "Wound Atlas", "éclair", 2), Resource(4, "Renal Diet", "Beta", 1),
        Resource(5, "Sepsis Bundle", "apple", 0)});
}

class ResourceGridTest : public testing::Test {
protected:
    ResourceGridTest() {
        Runtime::ServiceCollection services;
        services.AddSingleton<Velmora::Shared::Services::IAppStorage>(
            std::make_shared<Velmora::Shared::Testing::FakeAppStorage>());
        UI::Shared::UiShellServices::Add(
            services, std::make_shared<Velmora::Components::StringResourceCatalog>());
        // Kept as a member so that a test can reach the same services the page uses, as the
        // language test does.
        provider_ = services.BuildServiceProvider();
        page_ = std::make_unique<TestRenderer>(provider_);
    }

    std::shared_ptr<ResourceGrid> Render(ResourceList resources = Library()) {
        return page_->Render<ResourceGrid>([&](ResourceGrid& grid) { grid.Resources = resources; });
    }

    std::vector<std::string> CardTitles() {
        std::vector<std::string> titles;
        for (auto* title : page_->FindAll(".resource-card__title")) {
            titles.push_back(title->TextContent());
        }
        return titles;
    }

    std::shared_ptr<Runtime::ServiceProvider> provider_;
    std::unique_ptr<TestRenderer> page_;
};

TEST_F(ResourceGridTest, CategoriesAreDistinctInTheCulturesCollationOrder) {
    const auto grid = Render();
    // A comparison by bytes would give Beta, Zeta, apple, éclair. Here case does not split the
    // list and é sorts as a form of e; apple, used by two resources, comes once.
    EXPECT_EQ(grid->Categories, (std::vector<std::string>{"apple", "Beta", "éclair", "Zeta"}));
    std::vector<std::string> options;
    for (auto* option : page_->FindAll("select option")) options.push_back(option->TextContent());
    EXPECT_EQ(options,
              (std::vector<std::string>{"All categories", "apple", "Beta", "éclair", "Zeta"}));
    EXPECT_EQ(CardTitles(), (std::vector<std::string>{"Sepsis Bundle", "Fever Guide", "Renal Diet",
                                                      "Wound Atlas", "Renal Dosing"}))
        << "ordered by Order, equal orders in list order";
}

TEST_F(ResourceGridTest, FiltersByTitleIgnoringCaseAndByCategory) {
    struct Case {
        std::string Search;
        std::string Category;
        std::vector<std::string> Titles;
    };
    const Case cases[] = {
        {"renal", "", {"Renal Diet", "Renal Dosing"}},
        {"", "apple", {"Sepsis Bundle", "Fever Guide"}},
        {"RENAL", "Zeta", {"Renal Dosing"}},
        {"fever", "Zeta", {}},
        {"", "", {"Sepsis Bundle", "Fever Guide", "Renal Diet", "Wound Atlas", "Renal Dosing"}},
    };
    Render();
    // One grid serves all cases, so both controls are set each time and nothing of the previous
    // case remains. An empty category means no category filter.
    for (const auto& c : cases) {
        page_->Input(page_->Find("input.resource-grid__search"), c.Search);
        page_->Change(page_->Find("select.resource-grid__category"), c.Category);
        // Both filters must hold: fever matches a title in apple, so together with Zeta it leaves
        // no card.
        EXPECT_EQ(CardTitles(), c.Titles) << c.Search << " / " << c.Category;
    }
}

TEST_F(ResourceGridTest, FilterControlsCarryTheirNames) {
    Render();
    EXPECT_EQ(page_->Find("input.resource-grid__search").GetAttribute("aria-label"),
              "Search by title");
    EXPECT_EQ(page_->Find("select.resource-grid__category").GetAttribute("aria-label"), "Category");
}

TEST_F(ResourceGridTest, SelectedCategoryMissingFromANewListShowsNoCards) {
    const auto grid = Render();
    page_->Change(page_->Find("select.resource-grid__category"), std::string("Zeta"));
    EXPECT_EQ(CardTitles(), (std::vector<std::string>{"Renal Dosing"}));
    // The new list has no Zeta, but the selection is kept, so no card matches until the filter is
    // cleared below.
    page_->SetParameters(grid, [](ResourceGrid& g) {
        g.Resources = std::make_shared<const std::vector<ResourceDTO>>(
            std::vector<ResourceDTO>{Resource(2, "Fever Guide", "apple", 1)});
    });
    EXPECT_TRUE(CardTitles().empty());
    page_->Change(page_->Find("select.resource-grid__category"), std::string());
    EXPECT_EQ(CardTitles(), (std::vector<std::string>{"Fever Guide"}));
}

TEST_F(ResourceGridTest, LoadedCoverKeepsItsModifierAcrossNewListsAndFilters) {
    const auto grid = Render();
    // The test raises the load event itself, as no browser fetches the image.
    page_->Dispatch(page_->Find("img[alt='Wound Atlas']"), "load",
                    Velmora::Components::ProgressEventArgs{});
    EXPECT_TRUE(page_->Find("img[alt='Wound Atlas']").HasClass("resource-cover--loaded"));
    EXPECT_FALSE(page_->Find("img[alt='Fever Guide']").HasClass("resource-cover--loaded"));
    EXPECT_TRUE(page_->Find("img[alt='Fever Guide']").HasClass("resource-cover--first-load"));

    // Passes a new list object with the same resources; the two searches then take the Wound Atlas
    // card off the page and bring it back. The loaded state has to live in the grid, since the
    // card does not stay.
    page_->SetParameters(grid, [](ResourceGrid& g) { g.Resources = Library(); });
    page_->Input(page_->Find("input.resource-grid__search"), "fever");
    page_->Input(page_->Find("input.resource-grid__search"), "");
    EXPECT_TRUE(page_->Find("img[alt='Wound Atlas']").HasClass("resource-cover--loaded"));
    // 3 is the ResourceId of Wound Atlas; at() throws if there is no entry.
    EXPECT_TRUE(grid->ImgLoaded.at(3));
}

TEST_F(ResourceGridTest, WhileLoadingShowsOnlyTheHeadingAndSpinner) {
    page_->Render<ResourceGrid>([](ResourceGrid& grid) {
        // Resources are given as well, so the missing cards come from IsLoading and not from an
        // empty list.
        grid.Resources = Library();
        grid.IsLoading = true;
    });
    EXPECT_EQ(page_->Find("h1").TextContent(), "Resource library");
    // The logo spinner itself, with its drawn mark, not a bare text.
    EXPECT_NE(page_->TryFind("[data-scope=logo-spinner] svg.logo-spinner__mark"), nullptr);
    EXPECT_EQ(page_->Find(".logo-spinner__message").TextContent(), "Loading resources…");
    EXPECT_EQ(page_->TryFind("input"), nullptr);
    EXPECT_EQ(page_->TryFind(".resource-card"), nullptr);
}

TEST_F(ResourceGridTest, ClickReportsTheResourceAndTextsFollowTheLanguage) {
    std::optional<ResourceClick> clicked;
    page_->Render<ResourceGrid>([&](ResourceGrid& grid) {
        grid.Resources = Library();
        grid.OnResourceClicked = Velmora::Components::EventCallback<ResourceClick>(
            [&](const ResourceClick& click) { clicked = click; });
    });
    // A card is a button: the keyboard reaches and opens it as the pointer does.
    page_->Click(*page_->FindAll("button.resource-card").at(0));
    // Fatal on failure, because the lines below dereference the optional.
    ASSERT_TRUE(clicked);
    // The first card is Sepsis Bundle, the one with Order 0, although it is last in the list.
    EXPECT_EQ(clicked->ResourceId, 5);
    EXPECT_EQ(clicked->Title, "Sepsis Bundle");
    EXPECT_EQ(clicked->CoverImageUrl, "cover-5.png");

    auto localization = provider_->GetRequiredService<UI::Shared::Services::ILocalizationService>();
    page_->Dispatcher().RunUntilComplete(localization->SetCultureAsync("es"));
    // Lets the page render again in the new language; no parameter of the grid was changed.
    page_->RunUntilIdle();
    EXPECT_EQ(page_->Find("h1").TextContent(), "Biblioteca de recursos");
    page_->Dispatcher().RunUntilComplete(localization->SetCultureAsync("en"));
}

}  // namespace
}  // namespace Velmora::UI::Library
