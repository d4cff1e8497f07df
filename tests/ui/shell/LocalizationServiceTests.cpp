/*
 * Checks the table of supported cultures and the desktop localization service over scripted
 * storage. A culture reaches the service as an explicit choice, as a server preference or, at
 * start, from the stored code or the locale variables. The tests watch four things together: the
 * service's current culture, the process culture, the stored code and the number of change events.
 * The process culture is shared by all tests, so the fixture puts the default back after each one.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>

#include "components/localization/CultureInfo.h"
#include "ui/shell/ScriptedAppStorage.h"
#include "ui/shell/localization/SupportedCultures.h"
#include "ui/shell/services/LocalizationServiceDesktop.h"
#include "ui/shell/services/UiStorageKeys.h"
#include "ui/shell/services/UnsupportedCultureException.h"

namespace Velmora::UI::Shared::Testing {
namespace {

using Components::CultureInfo;
using Desktop::Services::LocalizationServiceDesktop;
using Localization::SupportedCultures;
using Models::SupportedCulture;
using Services::UiStorageKeys;

class LocalizationServiceTest : public ::testing::Test {
protected:
    // Storage has its own initializer and therefore exists before this body runs, which Restart
    // relies on.
    LocalizationServiceTest() { Restart(); }
    ~LocalizationServiceTest() override {
        Services::LocalizationServiceBase::ApplyToProcess(SupportedCultures::Default().Code);
    }

    // A new service over the same storage, seeing `environment` as the process environment.
    void Restart(std::map<std::string, std::string> environment = {}) {
        // The map is captured by value, so the lookup stays valid after Restart returns.
        service = std::make_shared<LocalizationServiceDesktop>(
            storage, [environment](const char* name) -> std::optional<std::string> {
                auto found = environment.find(name);
                if (found == environment.end()) return std::nullopt;
                return found->second;
            });
        // A new counter for each service: raises seen by an earlier service are not carried over.
        changed = std::make_shared<int>(0);
        subscription = service->OnCultureChanged().Subscribe([count = changed] { ++*count; });
    }

    // Reads the storage items directly, so the check adds nothing to the recorded Calls.
    std::optional<std::string> StoredChoice() const {
        auto found = storage->Items.find(std::string(UiStorageKeys::Culture));
        if (found == storage->Items.end()) return std::nullopt;
        return found->second;
    }

    std::shared_ptr<ScriptedAppStorage> storage = std::make_shared<ScriptedAppStorage>();
    std::shared_ptr<LocalizationServiceDesktop> service;
    std::shared_ptr<int> changed;
    Runtime::EventSubscription subscription;
};

// The order is part of the contract: the default comes first, and index 8, the last of nine, is
// the only right-to-left culture.
TEST(SupportedCulturesTest, NineDistinctCulturesDefaultFirstOnlyTheLastRightToLeft) {
    const auto& cultures = SupportedCultures::All();
    ASSERT_EQ(cultures.size(), 9u);
    // Compares addresses: each call must return the same list, not an equal copy.
    EXPECT_EQ(&cultures, &SupportedCultures::All());
    EXPECT_EQ(cultures.front().NativeName, cultures.front().EnglishName);
    std::set<std::string> codes;
    for (std::size_t i = 0; i < cultures.size(); ++i) {
        EXPECT_EQ(cultures[i].IsRtl, i == 8) << cultures[i].Code;
        EXPECT_TRUE(codes.insert(cultures[i].Code).second) << cultures[i].Code;
        // The framework's culture must know the code under exactly this name.
        EXPECT_EQ(CultureInfo(cultures[i].Code).Name(), cultures[i].Code);
        EXPECT_FALSE(cultures[i].NativeName.empty());
    }
    // The word for "no preference" must not be a culture code, or a server sending it would switch
    // the language.
    EXPECT_FALSE(codes.contains(std::string(Services::LocalizationServiceBase::NoPreference)));
}

// Equality covers IsRtl as well as the names, and the hash has to agree with it: of the three
// values inserted, two are equal, so the set holds 2.
TEST(SupportedCultureTest, IsAValue) {
    SupportedCulture arabic{"ar", "العربية", "Arabic", true};
    SupportedCulture copy = arabic;
    SupportedCulture changed = arabic;
    changed.IsRtl = false;
    std::unordered_set<SupportedCulture> set{arabic, copy, changed};

    EXPECT_EQ(arabic, copy);
    EXPECT_NE(arabic, changed);
    EXPECT_EQ(set.size(), 2u);
    // Unpacking follows the declaration order, so the first and third parts join to "ar" +
    // "Arabic".
    auto [code, nativeName, englishName, isRtl] = arabic;
    EXPECT_EQ(code + englishName, "arArabic");
    EXPECT_EQ(arabic.ToString(),
              "SupportedCulture { Code = ar, NativeName = العربية, EnglishName = Arabic, "
              "IsRtl = True }");
}

TEST_F(LocalizationServiceTest, NewServiceReportsTheDefaultWithoutStorage) {
    EXPECT_EQ(service->CurrentCulture(), "en");
    EXPECT_FALSE(service->IsRightToLeft());
    EXPECT_EQ(&service->SupportedCultures(), &SupportedCultures::All());
    // Construction touches no storage; the stored choice is read later, by InitializeAsync.
    EXPECT_TRUE(storage->Calls.empty());
}

// Setting the culture already in force is not skipped: ar, ja, ja makes three storage calls and
// three raises.
TEST_F(LocalizationServiceTest, SetCultureStoresAppliesAndNotifiesEveryTime) {
    Completed(service->SetCultureAsync("ar"));
    EXPECT_TRUE(service->IsRightToLeft());
    EXPECT_EQ(CultureInfo::CurrentCulture().Name(), "ar");
    EXPECT_EQ(CultureInfo::CurrentUICulture().Name(), "ar");
    EXPECT_EQ(StoredChoice(), "ar");

    Completed(service->SetCultureAsync("ja"));
    Completed(service->SetCultureAsync("ja"));
    EXPECT_FALSE(service->IsRightToLeft());
    EXPECT_EQ(*changed, 3);
    EXPECT_EQ(storage->Calls.size(), 3u);
}

// An explicit code must match exactly, letter case included, so "PT-br" is refused. The check
// comes before any change: nothing is stored, applied or raised.
TEST_F(LocalizationServiceTest, UnsupportedCodeChangesNothing) {
    for (const char* code : {"PT-br", "fr", ""}) {
        try {
            Completed(service->SetCultureAsync(code));
            // Reached only when no exception was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << code;
        } catch (const Services::UnsupportedCultureException& error) {
            EXPECT_EQ(error.ParameterName(), "code");
            EXPECT_EQ(std::string(error.what()), std::string("Unsupported culture: ") + code);
        }
    }
    EXPECT_EQ(service->CurrentCulture(), "en");
    EXPECT_TRUE(storage->Calls.empty());
    EXPECT_EQ(*changed, 0);
}

// Shows the order inside SetCultureAsync: the service takes the code, stores it, applies it to the
// process and then raises the event. A failure at the store leaves the service at "es" while the
// process stays at "en".
TEST_F(LocalizationServiceTest, FailedStoreLeavesTheCultureUnapplied) {
    storage->FailOn = "Set";
    EXPECT_THROW(Completed(service->SetCultureAsync("es")), std::runtime_error);
    EXPECT_EQ(service->CurrentCulture(), "es");
    EXPECT_EQ(CultureInfo::CurrentUICulture().Name(), "en");
    EXPECT_EQ(*changed, 0);
}

// The event is the last step, so an exception from a subscriber reaches the caller only after the
// culture has been stored and applied.
TEST_F(LocalizationServiceTest, ThrowingSubscriberFaultsAfterTheCultureIsApplied) {
    auto throwing =
        service->OnCultureChanged().Subscribe([] { throw std::runtime_error("render failed"); });
    EXPECT_THROW(Completed(service->ApplyServerPreferenceAsync("it")), std::runtime_error);
    EXPECT_EQ(CultureInfo::CurrentUICulture().Name(), "it");
    EXPECT_EQ(StoredChoice(), "it");
}

// Unlike an explicit choice, a server preference never throws for a code it cannot use; it returns
// false and leaves things as they are.
TEST_F(LocalizationServiceTest, ServerPreferenceSwitchesOnlyToAnotherSupportedCulture) {
    Completed(service->SetCultureAsync("es"));
    *changed = 0;
    // "ES" counts as the current culture because letter case is ignored here. "pt" is refused
    // although pt-BR and pt-PT exist: a bare language is not completed to a territory.
    const std::optional<std::string> rejected[] = {std::nullopt, "",    "AUTO", "Auto", "ES",
                                                   "es",         "   ", "fr",   "pt"};
    for (const auto& code : rejected) {
        EXPECT_FALSE(Completed(service->ApplyServerPreferenceAsync(code))) << code.value_or("null");
    }
    EXPECT_EQ(*changed, 0);

    // A match that ignores case still stores and reports the code as the table spells it, zh-TW.
    EXPECT_TRUE(Completed(service->ApplyServerPreferenceAsync("ZH-TW")));
    EXPECT_EQ(service->CurrentCulture(), "zh-TW");
    EXPECT_EQ(StoredChoice(), "zh-TW");
    EXPECT_EQ(*changed, 1);
}

TEST_F(LocalizationServiceTest, InitializeChoosesStoredCodeThenDeviceLocaleThenDefault) {
    struct Case {
        std::optional<std::string> stored;
        std::map<std::string, std::string> environment;
        std::string expected;
    };
    // LC_ALL goes before LC_MESSAGES and that before LANG; an empty variable is passed over. In
    // "de:es_MX:it" German is not supported, es_MX falls back to "es", and "it" is not reached. If
    // no entry of LANGUAGE fits, LANG decides.
    const Case cases[] = {
        {"pt-PT", {{"LANG", "ja_JP.UTF-8"}}, "pt-PT"},
        {"PT-pt", {{"LANG", "ja_JP.UTF-8"}}, "ja"},  // letter case differs: not a stored choice
        {std::nullopt, {{"LANG", "pt_BR.UTF-8"}}, "pt-BR"},
        {std::nullopt, {{"LANG", "zh_TW.UTF-8"}}, "zh-TW"},
        {std::nullopt, {{"LANG", "ar_EG.UTF-8"}}, "ar"},
        {std::nullopt, {{"LANG", "de_DE.UTF-8"}}, "en"},
        {std::nullopt, {{"LANG", "C.UTF-8"}}, "en"},
        {std::nullopt, {}, "en"},
        {std::nullopt, {{"LC_ALL", "it_IT"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "ja_JP"}}, "it"},
        {std::nullopt, {{"LC_ALL", ""}, {"LC_MESSAGES", "es_ES@euro"}, {"LANG", "ja_JP"}}, "es"},
        // LANGUAGE's list comes first, and its first entry with a culture of ours wins.
        {std::nullopt, {{"LANGUAGE", "de:es_MX:it"}, {"LANG", "ja_JP.UTF-8"}}, "es"},
        {std::nullopt, {{"LANGUAGE", "de:fr"}, {"LANG", "ja_JP.UTF-8"}}, "ja"},
        {std::nullopt, {{"LANGUAGE", ""}, {"LANG", "it_IT.UTF-8"}}, "it"},
        {"ar", {{"LANGUAGE", "es"}}, "ar"},
        // Portuguese and Chinese by territory; the bare language names one of them.
        {std::nullopt, {{"LANG", "pt_PT.UTF-8"}}, "pt-PT"},
        {std::nullopt, {{"LANG", "pt"}}, "pt-PT"},
        {std::nullopt, {{"LANGUAGE", "pt_BR:en"}}, "pt-BR"},
        {std::nullopt, {{"LANG", "zh_CN.UTF-8"}}, "zh-CN"},
        {std::nullopt, {{"LANG", "zh_SG.UTF-8"}}, "zh-CN"},
        {std::nullopt, {{"LANGUAGE", "zh"}}, "zh-CN"},
        {std::nullopt, {{"LANG", "zh_HK.UTF-8"}}, "zh-TW"},
        {std::nullopt, {{"LANG", "zh_MO"}}, "zh-TW"},
        {std::nullopt, {{"LANG", "es_AR.UTF-8"}}, "es"},
        {std::nullopt, {{"LANG", "en_GB.UTF-8"}}, "en"},
    };
    for (const auto& c : cases) {
        storage->Items.clear();
        // Written straight into storage, before the restart, so that the new service finds it as
        // the choice of an earlier run.
        if (c.stored) storage->Items[std::string(UiStorageKeys::Culture)] = *c.stored;
        Restart(c.environment);
        Completed(service->InitializeAsync());
        EXPECT_EQ(service->CurrentCulture(), c.expected)
            << c.stored.value_or("-") << " " << testing::PrintToString(c.environment);
        EXPECT_EQ(CultureInfo::CurrentUICulture().Name(), c.expected);
        // Initialization raises no change event, even when it settles on a culture other than the
        // default.
        EXPECT_EQ(*changed, 0);
        // A culture taken from the device is not stored, so a later change of the device locale
        // still counts. An unusable stored code such as "PT-pt" is left in place.
        EXPECT_EQ(StoredChoice(), c.stored);
    }
}

// The encoding after the dot and the modifier after `@` are cut, and the underscore becomes a
// hyphen. "C", "POSIX" and names the framework does not know give an empty string. German passes,
// so support by the app is not checked here.
TEST(LocalizationServiceDesktopTest, ReadsPosixLocaleNamesAsCultureNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de-DE"},
        {"pt_BR", "pt-BR"},
        {"sr_RS@latin", "sr-RS"},
        {"ja", "ja"},
        {"C", ""},
        {"POSIX", ""},
        {"", ""},
        {"xx_YY", ""},
    };
    for (const auto& [posix, culture] : cases) {
        EXPECT_EQ(LocalizationServiceDesktop::CultureNameOfPosixLocale(posix), culture) << posix;
    }
}

}  // namespace
}  // namespace Velmora::UI::Shared::Testing
