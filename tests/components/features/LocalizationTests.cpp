/*
 * Checks how cultures choose texts, number and date formats, letter case and sort order. The
 * localizer tests register three layers of texts in a catalog, resolve a localizer from a service
 * provider and then switch the process-wide culture; the same localizer must answer differently
 * after each switch, because lookup happens on access. CompositeFormat, CultureFormat and
 * CultureText take the culture as an argument instead, so their tests need no fixture that
 * restores it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "components/localization/CompositeFormat.h"
#include "components/localization/CultureFormat.h"
#include "components/localization/CultureInfo.h"
#include "components/localization/CultureNotFoundException.h"
#include "components/localization/CultureText.h"
#include "components/localization/LocalizationServices.h"
#include "components/testing/TestRenderer.h"
#include "components_features_tests_embedded.h"
#include "runtime/json/JsonException.h"
#include "runtime/text/FormatException.h"

namespace Velmora::Components {
namespace {

namespace Embedded = velmora_embedded_components_features_tests;

// An empty tag: its type alone ties the texts added to the catalog to the localizer that reads
// them, so both must name the same type.
struct TestTexts {};

// Keeps the process-wide cultures of one test from leaking into the next.
class CultureScope : public ::testing::Test {
protected:
    void SetUp() override {
        savedCulture_ = CultureInfo::CurrentCulture();
        savedUICulture_ = CultureInfo::CurrentUICulture();
    }
    void TearDown() override {
        CultureInfo::SetCurrentCulture(*savedCulture_);
        CultureInfo::SetCurrentUICulture(*savedUICulture_);
    }
    // Sets both cultures, so a test need not care which one drives text lookup and which drives
    // number formatting. Each call therefore makes two changes.
    static void UseCulture(std::string_view name) {
        CultureInfo::SetCurrentCulture(CultureInfo(name));
        CultureInfo::SetCurrentUICulture(CultureInfo(name));
    }

private:
    // Empty until SetUp has run. TearDown dereferences both, so a derived fixture that overrides
    // SetUp must call this class's version.
    std::optional<CultureInfo> savedCulture_;
    std::optional<CultureInfo> savedUICulture_;
};

class LocalizerTest : public CultureScope {
protected:
    void SetUp() override {
        CultureScope::SetUp();
        auto catalog = std::make_shared<StringResourceCatalog>();
        // Three layers of one text set, from general to specific. A lookup under fr-CA tries
        // fr-CA, then fr, then the neutral layer.
        catalog->Add<TestTexts>("", Embedded::TestTexts_json());
        catalog->Add<TestTexts>("fr", Embedded::TestTexts_fr_json());
        catalog->Add<TestTexts>("fr-CA", Embedded::TestTexts_fr_CA_json());
        Runtime::ServiceCollection services;
        LocalizationServices::Add<TestTexts>(services, catalog);
        provider_ = services.BuildServiceProvider();
        localizer_ = provider_->GetRequiredService<IStringLocalizer<TestTexts>>();
    }

    // Kept beside the localizer because the component test hands the same provider to its
    // renderer.
    std::shared_ptr<Runtime::ServiceProvider> provider_;
    std::shared_ptr<IStringLocalizer<TestTexts>> localizer_;
};

TEST_F(LocalizerTest, LooksUpTheCurrentUICultureWithParentFallback) {
    struct Case {
        const char* Culture;
        const char* Key;
        const char* Expected;
    };
    // Greeting has a different text in each layer (Hello, Bonjour, Allô), so the expected value
    // shows which layer answered. The index operator returns the raw format, which is why {0} is
    // still present in the Welcome row.
    const Case cases[] = {
        {"fr-CA", "Greeting", "Allô"},             // own culture
        {"fr-CA", "Welcome", "Bienvenue, {0} !"},  // parent culture
        {"fr-CA", "OnlyNeutral", "Neutral text"},  // neutral texts
        {"de-DE", "Greeting", "Hello"},            // a culture without texts
        {"fr", "Greeting", "Bonjour"},
    };
    for (const auto& c : cases) {
        UseCulture(c.Culture);
        LocalizedString text = (*localizer_)[c.Key];
        EXPECT_EQ(text.Value(), c.Expected) << c.Culture << " " << c.Key;
        // A text taken from a parent or neutral layer still counts as found, and Name is the
        // requested key whichever layer supplied the value.
        EXPECT_FALSE(text.ResourceNotFound());
        EXPECT_EQ(text.Name(), c.Key);
    }
}

TEST_F(LocalizerTest, FormatsPositionalArgumentsWithNumbersOfTheCurrentCulture) {
    UseCulture("fr");
    EXPECT_EQ((*localizer_)("Welcome", "Ada"), "Bienvenue, Ada !");
    UseCulture("en-US");
    EXPECT_EQ((*localizer_)("Items", 3, "the cart"), "3 items in the cart");
    EXPECT_EQ((*localizer_)("Items", 2.5, "x"), "2.5 items in x");
    // The text falls back to the neutral English one while the number still follows German rules,
    // so 2.5 becomes "2,5" inside an English sentence.
    UseCulture("de-DE");
    EXPECT_EQ((*localizer_)("Items", 2.5, "x"), "2,5 items in x");
}

TEST_F(LocalizerTest, MissingKeyYieldsTheKeyAndTheNotFoundFlag) {
    UseCulture("fr");
    LocalizedString missing = (*localizer_)["Nope.Key"];
    EXPECT_EQ(missing, "Nope.Key");
    EXPECT_TRUE(missing.ResourceNotFound());
    // An unknown key serves as its own format string: "Missing {0}" with 7 gives "Missing 7", and
    // the not-found flag survives the formatting.
    LocalizedString formatted = (*localizer_)("Missing {0}", 7);
    EXPECT_EQ(formatted, "Missing 7");
    EXPECT_TRUE(formatted.ResourceNotFound());
}

TEST_F(LocalizerTest, ChangingTheUICultureRaisesTheHookAndChangesLookups) {
    int raised = 0;
    // The handler captures the counter by reference, so the subscription must not outlive this
    // test body.
    auto subscription = CultureInfo::Changed().Subscribe([&] { ++raised; });
    UseCulture("en");
    EXPECT_EQ((*localizer_)["Greeting"], "Hello");
    UseCulture("fr");
    EXPECT_EQ((*localizer_)["Greeting"], "Bonjour");
    EXPECT_EQ(raised, 4);  // culture and UI culture, twice
}

// Puts localized text into markup in three ways: as an attribute value, as formatted element
// content and as a text node with an unknown key, which must show the key itself.
struct Greeter : ComponentBase {
    Inject<IStringLocalizer<TestTexts>> Loc{this};
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("p", {{"title", Loc["Greeting"]}}, Loc("Welcome", "Ada"));
        b.Element("span", [&] { b.Text(Loc["Missing.Key"]); });
    }
};

TEST_F(LocalizerTest, ComponentsLookTextsUpThroughTheInjectedLocalizer) {
    UseCulture("fr");
    Testing::TestRenderer page(provider_);
    page.Render<Greeter>();
    EXPECT_EQ(page.Html(), R"(<p title="Bonjour">Bienvenue, Ada !</p><span>Missing.Key</span>)");
}

TEST(StringResourceCatalogTest, RejectsTextsThatAreNotAnObjectOfStrings) {
    StringResourceCatalog catalog;
    // One array, one object with a value that is not a string, and one truncated object: the last
    // fails in parsing, the first two on their shape.
    EXPECT_THROW(catalog.Add<TestTexts>("en", R"(["a"])"), Runtime::JsonException);
    EXPECT_THROW(catalog.Add<TestTexts>("en", R"({"a": 1})"), Runtime::JsonException);
    EXPECT_THROW(catalog.Add<TestTexts>("en", R"({"a": )"), Runtime::JsonException);
    // The JSON is valid here, so the exception can only come from the culture name.
    EXPECT_THROW(catalog.Add<TestTexts>("not a culture", R"({})"), CultureNotFoundException);
}

TEST(CompositeFormatTest, FillsPlaceholdersAndRejectsMalformedFormats) {
    const FormatArgument arguments[] = {"a", 42};
    // Placeholders may repeat and appear in any order; index 1 is used twice.
    EXPECT_EQ(CompositeFormat::Format("{1}-{0}-{1}", arguments, CultureInfo("en")), "42-a-42");
    // Doubled braces are literal ones, so {{0}} prints {0} and consumes no argument.
    EXPECT_EQ(CompositeFormat::Format("{{0}} }}", arguments, CultureInfo("en")), "{0} }");
    // "{2}" is well formed but only indexes 0 and 1 exist. "{0:N2}" shows that format specifiers
    // are refused, and "{ 0}" that spaces are not skipped.
    for (const char* bad : {"{", "}", "{x}", "{2}", "{0", "{ 0}", "{}", "{0:N2}"}) {
        EXPECT_THROW(CompositeFormat::Format(bad, arguments, CultureInfo("en")),
                     Runtime::FormatException)
            << bad;
    }
}

TEST_F(CultureScope, CultureNamesAreCanonicalAndUnknownOnesAreRejected) {
    EXPECT_EQ(CultureInfo("en-us").Name(), "en-US");
    EXPECT_EQ(CultureInfo("zh-hant-tw").Name(), "zh-Hant-TW");
    // The parent drops the last subtag: zh-Hant-TW gives zh-Hant, while a bare language such as fr
    // goes straight to the invariant culture.
    EXPECT_EQ(CultureInfo("zh-Hant-TW").Parent().Name(), "zh-Hant");
    EXPECT_TRUE(CultureInfo("fr").Parent().IsInvariant());
    EXPECT_TRUE(CultureInfo("").IsInvariant());
    EXPECT_TRUE(CultureInfo("ar").IsRightToLeft());
    EXPECT_FALSE(CultureInfo("es-MX").IsRightToLeft());
    EXPECT_EQ(CultureInfo("de").NativeName(), "Deutsch");
    EXPECT_EQ(CultureInfo("de").EnglishName(), "German");
    // A plausible shape is not enough: "xx" looks like a language code but is rejected too.
    for (const char* bad : {"xx", "en_US!", "-", "12", "en--US"}) {
        EXPECT_THROW(CultureInfo{bad}, CultureNotFoundException) << bad;
    }
}

TEST(CultureFormatTest, FormatsNumbersAndDatesForTheCulture) {
    CultureInfo english("en-US");
    CultureInfo german("de-DE");
    EXPECT_EQ(CultureFormat::FormatNumber(1234.5, 2, english), "1,234.50");
    EXPECT_EQ(CultureFormat::FormatNumber(1234.5, 2, german), "1.234,50");
    EXPECT_EQ(CultureFormat::FormatNumber(2.5, 0, english), "2");  // half to even
    // Integers get a sign but no group separators, unlike FormatNumber, which writes 1234.5 as
    // "1.234,50" for the same culture.
    EXPECT_EQ(CultureFormat::FormatInteger(-1234567, german), "-1234567");
    EXPECT_THROW(CultureFormat::FormatNumber(std::nan(""), 1, english), std::invalid_argument);

    // Month, day, minute and second are single digits, so the expected strings show where a
    // pattern pads: MM gives 03, while d gives 5.
    Runtime::DateTime date(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(CultureFormat::FormatDate(date, "yyyy-MM-dd HH:mm:ss", english),
              "2024-03-05 14:07:09");
    EXPECT_EQ(CultureFormat::FormatDate(date, "d MMMM y", german), "5 März 2024");
    EXPECT_EQ(CultureFormat::FormatDate(date, CultureFormat::DateStyle::Short, english), "3/5/24");
    EXPECT_EQ(CultureFormat::FormatDate(date, CultureFormat::DateStyle::Short, german), "05.03.24");
    // A UTC value is written as the clock time it holds.
    EXPECT_EQ(
        CultureFormat::FormatDate(date.SpecifyKind(Runtime::DateTimeKind::Utc), "HH:mm", english),
        "14:07");
}

TEST(CultureTextTest, CaseAndOrderFollowTheCulture) {
    EXPECT_EQ(CultureText::ToLower("TITLE", CultureInfo("en")), "title");
    EXPECT_EQ(CultureText::ToLower("TITLE", CultureInfo("tr")), "tıtle");
    // Upper-casing can lengthen a text: the six letters of straße become seven, so case cannot be
    // mapped character by character in place.
    EXPECT_EQ(CultureText::ToUpper("straße", CultureInfo("de")), "STRASSE");
    // German sorts ä with a, hence before b; Swedish treats it as a letter after z.
    EXPECT_LT(CultureText::Compare("ärger", "bahn", CultureInfo("de")), 0);
    EXPECT_GT(CultureText::Compare("ärger", "zebra", CultureInfo("sv")), 0);
}

}  // namespace
}  // namespace Velmora::Components
