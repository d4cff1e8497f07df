/*
 * Checks how configuration sources are merged, looked up and bound to structs. The fixture builds
 * one configuration from embedded JSON and in-memory values added after it, and a later source
 * wins for the same key, whatever its letter case. Tests then read that result by path, by section
 * or through Bind, while the last ones build small configurations of their own to reach ordering
 * and failures.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "runtime/config/Configuration.h"
#include "runtime/config/ConfigurationBuilder.h"
#include "runtime/config/ConfigurationException.h"
#include "runtime_config_tests_embedded.h"

namespace Velmora::Runtime {
namespace {

// Version has an initial value and BaseAddress has none, which lets the tests tell a kept default
// from a value that was read.
struct ApiSettings {
    std::optional<std::string> Version = "v1";
    std::optional<std::string> BaseAddress;
};
// Binding finds members through this description, so a member added to the struct must be listed
// here too.
BOOST_DESCRIBE_STRUCT(ApiSettings, (), (Version, BaseAddress))

struct Limits {
    // The initial values of the first three members differ from the configured ones (10 against 7,
    // false against true, 0.5 against 0.25), so a member that Bind skipped would show.
    int MaxItems = 10;
    bool Enabled = false;
    double Ratio = 0.5;
    std::vector<std::string> Hosts;
    std::map<std::string, int> Weights;
    std::optional<bool> Strict;
};
BOOST_DESCRIBE_STRUCT(Limits, (), (MaxItems, Enabled, Ratio, Hosts, Weights, Strict))

class ConfigurationTest : public testing::Test {
protected:
    // The embedded JSON, then in-memory values that override some of it with text.
    Configuration config = ConfigurationBuilder()
                               .AddJson(Tests::Embedded::AppSettings())
                               .AddInMemoryCollection({{"apiconfiguration:VERSION", "v3"},
                                                       {"Limits:MaxItems", "7"},
                                                       {"Limits:Strict", "True"},
                                                       {"Limits:Hosts:2", "c.example"},
                                                       {"Extra:Key", std::nullopt}})
                               .Build();
};

TEST_F(ConfigurationTest, ValuesAreFoundByPathWithoutRegardToCase) {
    struct Case {
        const char* Key;
        std::optional<std::string> Expected;
    };
    const Case cases[] = {
        {"ApiConfiguration:Version", "v3"},  // overridden by the later source
        {"APICONFIGURATION:version", "v3"},
        {"ApiConfiguration:BaseAddress", std::nullopt},  // JSON null
        {"Limits:MaxItems", "7"},
        {"Limits:Ratio", "0.25"},  // numbers and booleans read as their JSON text
        {"Limits:Enabled", "true"},
        {"Servers:1", "secondary"},
        {"Limits", std::nullopt},  // a section has no value of its own
        {"Missing:Key", std::nullopt},
        {"Extra:Key", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(config.GetValue(c.Key), c.Expected) << c.Key;
    // The fallback is used because the key is missing; the one-argument form gives no value for
    // such a key.
    EXPECT_EQ(config.GetValue("Missing", "fallback"), "fallback");
}

TEST_F(ConfigurationTest, SectionsNestAndListTheirChildren) {
    Configuration api = config.GetSection("apiConfiguration");
    EXPECT_TRUE(api.Exists());
    EXPECT_EQ(api.Key(), "apiConfiguration");
    EXPECT_EQ(api.GetValue("version"), "v3");
    EXPECT_EQ(config.GetSection("Limits").GetSection("Hosts").GetValue("0"), "a.example");
    EXPECT_FALSE(config.GetSection("Nothing").Exists());

    ConfigurationBuilder builder;
    // Numeric keys come first and in number order, so 2 precedes 10, which text order would
    // reverse. The rest follow without regard to case, "A" before "b". "items:2:Sub" falls under
    // the existing "Items:2" and adds no second entry, although that key then has both a value and
    // a child.
    builder.AddInMemoryCollection({{"Items:10", "ten"},
                                   {"Items:2", "two"},
                                   {"Items:b", "bee"},
                                   {"Items:A", "ay"},
                                   {"items:2:Sub", "x"}});
    std::vector<std::string> keys;
    for (const Configuration& child : builder.Build().GetSection("Items").GetChildren()) {
        keys.push_back(child.Key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"2", "10", "A", "b"}));
}

TEST_F(ConfigurationTest, BindReadsJsonAndTextValuesOntoADescribedStruct) {
    Limits limits = config.GetSection("LIMITS").Bind<Limits>();
    EXPECT_EQ(limits.MaxItems, 7);  // text from the in-memory source
    EXPECT_TRUE(limits.Enabled);
    EXPECT_EQ(limits.Ratio, 0.25);
    // The in-memory key "Limits:Hosts:2" supplies the third entry by its index and leaves the
    // first two from the JSON in place; an override does not replace the whole list.
    EXPECT_EQ(limits.Hosts, (std::vector<std::string>{"a.example", "b.example", "c.example"}));
    EXPECT_EQ(limits.Weights, (std::map<std::string, int>{{"first", 1}, {"second", 2}}));
    // The source text is "True" with a capital, so booleans given as text are read without regard
    // to case.
    EXPECT_EQ(limits.Strict, true);

    ApiSettings api = config.GetSection("ApiConfiguration").Bind<ApiSettings>();
    EXPECT_EQ(api.Version, "v3");
    EXPECT_EQ(api.BaseAddress, std::nullopt);

    // Nothing configured: the struct's own initial values.
    ApiSettings defaults = config.GetSection("Absent").Bind<ApiSettings>();
    EXPECT_EQ(defaults.Version, "v1");
}

TEST(ConfigurationBindTest, ValueThatDoesNotFitNamesTheSection) {
    Configuration config =
        ConfigurationBuilder().AddInMemoryCollection({{"Limits:MaxItems", "lots"}}).Build();
    try {
        // "lots" cannot become an int, and Bind must throw instead of keeping the initial 10. The
        // message has to name the section, so that whoever edits the settings can find the place.
        config.GetSection("Limits").Bind<Limits>();
        FAIL() << "expected an exception";
    } catch (const ConfigurationException& e) {
        EXPECT_NE(std::string(e.what()).find("'Limits'"), std::string::npos) << e.what();
    }
}

TEST(ConfigurationBuilderTest, UnreadableJsonIsRejected) {
    // The three texts are cut off, have an array where an object is needed, and repeat a key that
    // differs only in case, which would be ambiguous because lookups ignore case.
    for (const char* json : {"{\"a\": ", "[1, 2]", "{\"Key\": 1, \"KEY\": 2}"}) {
        EXPECT_THROW(ConfigurationBuilder().AddJson(json), ConfigurationException) << json;
    }
}

}  // namespace
}  // namespace Velmora::Runtime
