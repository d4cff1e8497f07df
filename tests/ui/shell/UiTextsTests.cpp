/*
 * Checks the localized texts of the UI shell at two levels. The text tables are compared first:
 * the default culture's object is the reference, and each supported culture must match it key by
 * key. Then the shell's services are built in a container and the culture is switched at run time,
 * to see the localizer, the text direction and the hub's cached data follow. The current culture
 * belongs to the process, so the second test puts the default back at its end.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <regex>
#include <set>

#include "components/localization/CultureInfo.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/di/ServiceProvider.h"
#include "ui/shell/ScriptedAppStorage.h"
#include "ui/shell/UiShellServices.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/localization/SupportedCultures.h"
#include "ui/shell/localization/UiTexts.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/LocalizationServiceBase.h"

namespace Velmora::UI::Shared::Testing {
namespace {

using Localization::SupportedCultures;
using Localization::UiTexts;

boost::json::object TextsOf(const std::string& culture) {
    return boost::json::parse(UiTexts::ForCulture(culture)).as_object();
}

// The placeholders of a format text, "{0}" and "{1}", as a set.
std::multiset<std::string> Placeholders(std::string_view text) {
    static const std::regex placeholder(R"(\{\d+\})");
    // A multiset counts repeats: "{0} of {0}" gives two entries, so a translation that uses "{0}"
    // once does not match.
    std::multiset<std::string> found;
    // std::sregex_iterator walks a std::string, so the view is copied into one that outlives the
    // loop.
    std::string copy(text);
    for (std::sregex_iterator it(copy.begin(), copy.end(), placeholder), end; it != end; ++it) {
        found.insert(it->str());
    }
    return found;
}

TEST(UiTextsTest, EveryCultureTranslatesEveryKeyWithTheSamePlaceholders) {
    const auto defaults = TextsOf(SupportedCultures::Default().Code);
    // With an empty reference the loops below would pass without comparing anything.
    ASSERT_FALSE(defaults.empty());
    for (const auto& culture : SupportedCultures::All()) {
        const auto texts = TextsOf(culture.Code);
        for (const auto& [key, text] : defaults) {
            const auto* translated = texts.if_contains(key);
            ASSERT_NE(translated, nullptr) << culture.Code << " lacks " << key;
            ASSERT_TRUE(translated->is_string()) << culture.Code << " " << key;
            EXPECT_FALSE(translated->as_string().empty()) << culture.Code << " " << key;
            EXPECT_EQ(Placeholders(translated->as_string()), Placeholders(text.as_string()))
                << culture.Code << " " << key;
        }
        // The other direction: a key that only the translation has, such as a misspelled one, is
        // found here.
        for (const auto& [key, text] : texts) {
            EXPECT_TRUE(defaults.contains(key)) << culture.Code << " has unknown key " << key;
        }
    }
}

TEST(UiShellServicesTest, StartsInTheDefaultCultureAndFollowsTheChosenOne) {
    // Starting from a culture other than the default shows that the "en" below was set while the
    // services were added or built.
    Components::CultureInfo::SetCurrentUICulture(Components::CultureInfo("de-DE"));
    Runtime::ServiceCollection services;
    auto storage = std::make_shared<ScriptedAppStorage>();
    services.AddSingleton<Velmora::Shared::Services::IAppStorage>(storage);
    UiShellServices::Add(services, std::make_shared<Components::StringResourceCatalog>());
    auto provider = services.BuildServiceProvider();

    EXPECT_EQ(Components::CultureInfo::CurrentUICulture().Name(), "en");
    EXPECT_EQ(Components::CultureInfo::CurrentCulture().Name(), "en");
    auto localizer =
        provider->GetRequiredService<Components::IStringLocalizer<Localization::SharedResource>>();
    auto localization = provider->GetRequiredService<Services::ILocalizationService>();
    auto scope = provider->CreateScope();
    auto hub = scope.Provider().GetRequiredService<Services::DataTransferService>();
    // An empty list is still not null, so the nullptr after the switch shows that the change of
    // culture dropped it.
    hub->TrendingTopics =
        std::make_shared<std::vector<Velmora::Shared::Models::Topic::TrendingTopicDTO>>();
    EXPECT_EQ((*localizer)["Common.Close"], "Close");

    Completed(localization->SetCultureAsync("ar"));
    EXPECT_EQ((*localizer)["Common.Close"], "إغلاق");
    EXPECT_TRUE((*localizer)("NavMenu.RecentResourcePage", 3).starts_with("الصفحة "));
    EXPECT_TRUE(localization->IsRightToLeft());
    EXPECT_EQ(hub->TrendingTopics, nullptr);

    Services::LocalizationServiceBase::ApplyToProcess(SupportedCultures::Default().Code);
}

}  // namespace
}  // namespace Velmora::UI::Shared::Testing
