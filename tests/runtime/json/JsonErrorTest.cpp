/*
 * Feeds JSON that must be refused to the serializer: malformed text, excessive nesting, wrong
 * types and out-of-range numbers, plus non-finite doubles on the writing side. Deserialize and
 * Parse report a failure by throwing JsonException, whose text or Path locates the problem, while
 * TryDeserialize turns it into an empty result. Several tests run a table of cases through one
 * loop, so a new case is usually one more row.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/json/JsonSerializer.h"
#include "runtime/json/JsonTestTypes.h"

using namespace Velmora::Runtime;
using namespace Velmora::Runtime::JsonTest;

namespace {

// A trailing comma, single quotes, a comment, text after the document and an invalid UTF-8 byte
// are things a lenient parser might let through, so they stand beside plainly truncated input.
TEST(JsonErrorTest, MalformedTextFailsWithAnOffset) {
    const char* inputs[] = {"",        "{",        R"({"a":1,})",  "[1 2]",  "nul",
                            "{'a':1}", "\"\xFF\"", R"({"a":1} x)", "/*c*/{}"};
    for (const char* input : inputs) {
        try {
            JsonSerializer::Deserialize<Profile>(input, JsonOptions::Web());
            // ADD_FAILURE records the problem and lets the loop go on, so one accepted input does
            // not hide the results of the others.
            ADD_FAILURE() << "accepted: " << input;
        } catch (const JsonException& error) {
            EXPECT_NE(std::string(error.what()).find("Malformed JSON at byte"), std::string::npos);
        }
        EXPECT_FALSE(JsonSerializer::TryDeserialize<Profile>(input, JsonOptions::Web())) << input;
    }
}

TEST(JsonErrorTest, DeepNestingFailsCleanly) {
    // The brackets are balanced, so depth alone can be the reason for refusal. The limit must lie
    // from 60 up to 99 levels.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    EXPECT_THROW(JsonSerializer::Parse(deep), JsonException);
    const std::string allowed = std::string(60, '[') + std::string(60, ']');
    EXPECT_NO_THROW(JsonSerializer::Parse(allowed));
}

struct WrongTypeCase {
    const char* Json;
    // Expected location: $ is the document root, members appear under their web names and array
    // elements by zero-based index. The second badge's level is therefore $.badges[1].level.
    const char* Path;
};

TEST(JsonErrorTest, WrongTypesNameTheirPath) {
    const WrongTypeCase cases[] = {
        {R"({"userId":5})", "$.userId"},
        {R"({"badges":{}})", "$.badges"},
        {R"({"badges":[{},{"level":"Gold"}]})", "$.badges[1].level"},
        {R"({"counts":{"a":1,"b":true}})", "$.counts.b"},
        {R"({"dateCreated":"31/12/2023"})", "$.dateCreated"},
        {R"({"featured":{"isEarned":1}})", "$.featured.isEarned"},
        {R"({"id":null})", "$.id"},
        {R"({"shared":[null,[]]})", "$.shared[1]"},
        {R"([])", "$"},
    };
    for (const WrongTypeCase& c : cases) {
        try {
            JsonSerializer::Deserialize<Profile>(c.Json, JsonOptions::Web());
            ADD_FAILURE() << "accepted: " << c.Json;
        } catch (const JsonException& error) {
            EXPECT_EQ(error.Path(), c.Path) << c.Json << ": " << error.what();
        }
    }
}

struct RangeCase {
    const char* Json;
    bool Valid;
};

// Rows sit on either side of a type's limit, such as 255 and 256 for a byte. For an int, 1e3 is
// refused although its value, 1000, is whole.
TEST(JsonErrorTest, NumbersOutOfRangeFailCleanly) {
    const RangeCase cases[] = {
        {R"({"byte":255})", true},
        {R"({"byte":256})", false},
        {R"({"byte":-1})", false},
        {R"({"int":-2147483648})", true},
        {R"({"int":2147483648})", false},
        {R"({"int":1.5})", false},
        {R"({"int":1e3})", false},
        {R"({"long":9223372036854775808})", false},
        {R"({"uLong":18446744073709551615})", true},
        {R"({"uLong":18446744073709551616})", false},
        {R"({"single":1e300})", false},
        {R"({"double":1e400})", false},
        {R"({"double":-0.0})", true},
        {R"({"int":"42"})", true},  // web mode reads numbers written as strings
        {R"({"int":"42x"})", false},
        {R"({"int":"99999999999"})", false},
        {R"({"double":"nan"})", false},
    };
    for (const RangeCase& c : cases) {
        EXPECT_EQ(JsonSerializer::TryDeserialize<Numbers>(c.Json, JsonOptions::Web()).has_value(),
                  c.Valid)
            << c.Json;
    }
    // The key is spelled exactly as declared, so plain mode does find the member. What it refuses
    // is the number written as a string.
    EXPECT_EQ(JsonSerializer::Deserialize<Numbers>(R"({"Int":"42"})", JsonOptions::Web()).Int, 42);
    EXPECT_FALSE(JsonSerializer::TryDeserialize<Numbers>(R"({"Int":"42"})", JsonOptions::Plain()));
}

// JSON has no notation for NaN, so both the text path and the value path must throw instead of
// producing a document.
TEST(JsonErrorTest, NonFiniteNumbersAreNotWritten) {
    Numbers numbers;
    numbers.Double = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(JsonSerializer::Serialize(numbers, JsonOptions::Web()), JsonException);
    EXPECT_THROW(JsonSerializer::ToValue(numbers, JsonOptions::Web()), JsonException);
}

}  // namespace
