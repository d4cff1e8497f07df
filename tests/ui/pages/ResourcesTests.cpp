// The resources page: the shared list's two-hour rule, a JSON null answer, and where a click
// leads (the system browser for secure external addresses only, else the viewer).
#include <gtest/gtest.h>

#include "ui/pages/PagesRig.h"
#include "ui/pages/Resources.h"
#include "ui/shell/services/ExternalAddress.h"
#include "web/Names.h"

namespace Velmora::Desktop::Components::Pages::Testing {
namespace {

using Velmora::Shared::Models::Resources::ResourceDTO;
using namespace std::chrono_literals;

// One entry for each way an address can look to the click handler: null, https, plain http and
// empty. Tests also use the count of four to tell this fetched list from the one-entry list that
// Cache stores.
constexpr std::string_view kList =
    R"([{"resourceId":101,"title":"Renal Dosing","externalUrl":null},)"
    R"({"resourceId":104,"title":"Formulary","externalUrl":"https://formulary.example.org/"},)"
    R"({"resourceId":105,"title":"Old site","externalUrl":"http://old.example.org/"},)"
    R"({"resourceId":106,"title":"Blank","externalUrl":""}])";

class ResourcesTest : public PagesRig {
protected:
    ResourcesTest() {
        // No claims are needed here, only a session. A test may replace the answer below as long
        // as it does so before rendering.
        SignIn("");
        Answer("content/resources", 200, std::string(kList));
    }
    std::shared_ptr<UI::Shared::Services::DataTransferService> Hub() {
        return Service<UI::Shared::Services::DataTransferService>();
    }
    // Counts over the whole test, so a second render that fetches brings the total to 2 rather
    // than back to 1.
    std::size_t Fetches() const { return RequestsTo("content/resources").size(); }
    // Plays an earlier visit: one entry, fetched the given time ago by the real clock. As that
    // clock moves on during the test, ages should keep some distance from the two-hour limit.
    void Cache(Runtime::DateTime::Duration age) {
        ResourceDTO cached;
        cached.ResourceId = 1;
        Hub()->Resources = std::make_shared<std::vector<ResourceDTO>>(std::vector{cached});
        Hub()->ResourcesLastFetched = Runtime::DateTime::UtcNow() - age;
    }
    void Click(std::shared_ptr<Resources> page, int id, std::string title = "Clicked") {
        // The handler runs as work of the page, and the copied pointer keeps the page alive until
        // it ends. RunUntilIdle then lets the work finish, so callers can check results right
        // after Click.
        page->RunDetached(
            [page, id, title = std::move(title)] {
                return page->HandleResourceClick({id, title, "cover.png"});
            },
            "clicking");
        Page().RunUntilIdle();
    }
};

TEST_F(ResourcesTest, AKeptListIsFetchedAgainOnlyAfterTwoHours) {
    // A second on either side of the limit leaves room for the time the test itself takes. The
    // exact boundary is checked against a fixed clock in the hub's own tests.
    Cache(2h - 1s);
    Page().Render<Resources>();
    EXPECT_EQ(Fetches(), 0u);
    Cache(2h + 1s);
    Page().Render<Resources>();
    EXPECT_EQ(Fetches(), 1u);
    EXPECT_EQ(Hub()->Resources->size(), 4u);
    EXPECT_EQ(Page().DocumentTitle(), "Resources | Velmora");
}

TEST_F(ResourcesTest, TheFetchTimeComesFromTheHubsClock) {
    const auto now = Runtime::DateTime(2030, 1, 2, 3, 4, 5, 0, Runtime::DateTimeKind::Utc);
    // Hands the hub a clock that stands still, so the stored time can be compared for equality,
    // which the real clock would not allow. It has to be registered before the first render
    // creates the hub.
    services.AddScoped<UI::Shared::Services::DataTransferService>(
        [now](Runtime::ServiceProvider& provider) {
            return std::make_shared<UI::Shared::Services::DataTransferService>(
                provider.GetRequiredService<Velmora::Shared::Services::IAppStorage>(),
                provider.GetRequiredService<UI::Shared::Services::ILocalizationService>(),
                [now] { return now; });
        });
    Page().Render<Resources>();
    EXPECT_EQ(Hub()->ResourcesLastFetched, now);
}

TEST_F(ResourcesTest, AJsonNullAnswerSetsTheTimeButLeavesNoListSoTheNextVisitFetches) {
    // "null" is valid JSON, so the fetch counts as successful and the time is stored, yet there is
    // no list. A missing list asks for a refresh whatever its time, hence one fetch per visit and
    // 2 in all.
    Answer("content/resources", 200, "null");
    auto page = Page().Render<Resources>();
    EXPECT_FALSE(page->IsLoading());
    EXPECT_EQ(Hub()->Resources, nullptr);
    EXPECT_TRUE(Hub()->ResourcesLastFetched.has_value());
    Page().Render<Resources>();
    EXPECT_EQ(Fetches(), 2u);
}

TEST_F(ResourcesTest, AFailedFetchKeepsTheEarlierList) {
    // Three hours is past the limit, so the page does try to fetch, and only the failure can
    // explain the kept list. The unchanged time leaves the list stale for the next visit.
    Cache(3h);
    const auto fetched = Hub()->ResourcesLastFetched;
    Answer("content/resources", 500);
    auto page = Page().Render<Resources>();
    EXPECT_FALSE(page->IsLoading());
    EXPECT_EQ(Hub()->Resources->size(), 1u);
    EXPECT_EQ(Hub()->ResourcesLastFetched, fetched);
}

TEST_F(ResourcesTest, AClickOpensSecureExternalAddressesInTheBrowserAndAnythingElseInTheViewer) {
    // Gives the address a known start, so Path() shows whether a click navigated or stayed.
    navigation->NavigateTo("resources");
    auto page = Page().Render<Resources>();
    Click(page, 104);
    EXPECT_EQ(links->Opened, std::vector<std::string>{"https://formulary.example.org/"});
    EXPECT_EQ(Path(), "resources");
    EXPECT_FALSE(Hub()->OpenResourceId.has_value());

    Click(page, 105);  // not https: neither opened nor shown in the viewer
    EXPECT_EQ(links->Opened.size(), 1u);
    EXPECT_EQ(Path(), "resources");
    // The member is told why nothing opened.
    const auto notices = js->CallsTo(Names::ScriptFunctions::ShowNotification);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].Argument<std::string>(0),
              "This link was not opened: only secure web addresses (https) without a user name are "
              "opened.");
    EXPECT_EQ(notices[0].Argument<std::string>(1), "error");

    // Left over from an earlier document. The click has to reset the page to 1 and drop the
    // phrase, or the viewer would open this document at page 12 with a foreign search.
    Hub()->OpenResourcePageNumber = 12;
    Hub()->OpenResourceSearchPhrase = "dose";
    Click(page, 106, "Blank title");  // an empty address counts as none
    EXPECT_EQ(Path(), "view-resource?id=106");
    EXPECT_EQ(Hub()->OpenResourceId, 106);
    // The list calls this entry "Blank", so the longer text shows that the viewer's title is taken
    // from the click.
    EXPECT_EQ(Hub()->OpenResourceTitle, "Blank title");
    EXPECT_EQ(Hub()->OpenResourcePageNumber, 1);
    EXPECT_FALSE(Hub()->OpenResourceSearchPhrase.has_value());
    EXPECT_EQ(Hub()->OpenResourceCoverImageUrl, "cover.png");

    Click(page, 999, "Unknown");  // not in the list: the viewer, with the click's title
    EXPECT_EQ(Path(), "view-resource?id=999");
    EXPECT_EQ(Hub()->OpenResourceTitle, "Unknown");
}

TEST_F(ResourcesTest, OnlyAbsoluteHttpsAddressesAreOpenable) {
    const std::pair<std::string_view, bool> cases[] = {
        {"https://formulary.example.org/", true}, {"HTTPS://example.org", true},
        {"http://example.org/", false},           {"https:///path", false},
        {"https://user@example.org/", false},     {"javascript:alert(1)", false},
        {"https://exa mple.org/", false},         {"/relative/path", false},
    };
    for (const auto& [address, openable] : cases) {
        EXPECT_EQ(UI::Shared::Services::ExternalAddress::IsOpenable(address), openable) << address;
    }
}

}  // namespace
}  // namespace Velmora::Desktop::Components::Pages::Testing
