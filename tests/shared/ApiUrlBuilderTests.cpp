/*
 * Checks the paths the client's URL builder produces and that the server's route table agrees with
 * them. One hand-written list of calls and expected paths feeds two tests: the first compares the
 * built strings, the second pairs the list with the route table by position and matches each path
 * against patterns made from the route templates. The list and the table must therefore keep the
 * same order. The remaining tests pin down the finer rules for the version part, text escaping,
 * the locale query, integer forms and free-form endpoints.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "shared/services/ApiRoutes.h"
#include "shared/services/ApiUrlBuilder.h"

namespace {

using Velmora::Shared::Models::Configuration::ApiConfiguration;
using Velmora::Shared::Services::ApiRoute;
using Velmora::Shared::Services::ApiRoutes;
using Velmora::Shared::Services::ApiUrlBuilder;
using Velmora::Shared::Services::IApiUrlBuilder;

// The call is stored as a function of the builder, so one row can be run by both tests that use
// the list. The operation text is more than a label: the route table test compares it with the
// route's own operation name, so the spelling must match exactly.
struct PathCase {
    const char* operation;
    std::function<std::string(const IApiUrlBuilder&)> build;
    std::string expected;
};

// Every operation, in declaration order, with the path the server expects.
std::vector<PathCase> AllOperations() {
    using B = const IApiUrlBuilder&;
    // The route table test pairs row i here with route i, so a new operation goes at the same
    // position in both. BuildEndpoint has no route and must stay last, or the rows after it would
    // be paired with the wrong routes. Operations with parameters use sample values that appear in
    // the expected path, such as 3 and 7 in by-location/3/7.
    return {
        {"AuthLogin", [](B b) { return b.AuthLogin(); }, "api/v1/auth/login"},
        {"AuthLoginWithImisRefreshToken", [](B b) { return b.AuthLoginWithImisRefreshToken(); },
         "api/v1/auth/imis-login"},
        {"AuthDomainLogin", [](B b) { return b.AuthDomainLogin(); }, "api/v1/auth/domain-login"},
        {"AuthCreateAccount", [](B b) { return b.AuthCreateAccount(); },
         "api/v1/auth/create-account"},
        {"AuthRefresh", [](B b) { return b.AuthRefresh(); }, "api/v1/auth/refresh"},
        {"AuthRevoke", [](B b) { return b.AuthRevoke(); }, "api/v1/auth/revoke"},
        {"AuthRequestAccountDeletion", [](B b) { return b.AuthRequestAccountDeletion(); },
         "api/v1/auth/request-account-deletion"},
        {"GetChatSettings", [](B b) { return b.GetChatSettings(); }, "api/v1/chat/settings"},
        {"UpdateChatSettings", [](B b) { return b.UpdateChatSettings(); },
         "api/v1/chat/settings/update"},
        {"ChatSend", [](B b) { return b.ChatSend(); }, "api/v1/chat/send"},
        {"ChatSuggestions", [](B b) { return b.ChatSuggestions(); }, "api/v1/chat/suggestions"},
        {"ChatTrendingTopics", [](B b) { return b.ChatTrendingTopics(); },
         "api/v1/chat/trending-topics"},
        {"ChatThreadHistory", [](B b) { return b.ChatThreadHistory(); }, "api/v1/chat/threads"},
        {"ChatThreadMessages", [](B b) { return b.ChatThreadMessages(); },
         "api/v1/chat/thread-messages"},
        {"ChatRenameThread", [](B b) { return b.ChatRenameThread(); },
         "api/v1/chat/threads/rename"},
        {"ChatDeleteThread", [](B b) { return b.ChatDeleteThread(); },
         "api/v1/chat/threads/delete"},
        {"ChatSearchThreads", [](B b) { return b.ChatSearchThreads(); },
         "api/v1/chat/threads/search"},
        {"ChatSubmitFeedback", [](B b) { return b.ChatSubmitFeedback(); }, "api/v1/chat/feedback"},
        {"ChatShareCreate", [](B b) { return b.ChatShareCreate(); }, "api/v1/chat/share"},
        {"ChatRefine", [](B b) { return b.ChatRefine(); }, "api/v1/chat/refine"},
        {"ImageUpload", [](B b) { return b.ImageUpload(); }, "api/v1/images/upload"},
        {"TranscriptionTranscribe", [](B b) { return b.TranscriptionTranscribe(); },
         "api/v1/transcription/transcribe"},
        {"VersionCheck", [](B b) { return b.VersionCheck(); }, "api/v1/version/check"},
        {"TopicTrending", [](B b) { return b.TopicTrending(); }, "api/v1/topics/trending"},
        {"ContentGetAllResources", [](B b) { return b.ContentGetAllResources(); },
         "api/v1/content/resources"},
        {"ContentGetContent", [](B b) { return b.ContentGetContent(); }, "api/v1/content/document"},
        {"ContentGetContentForPage", [](B b) { return b.ContentGetContentForPage(); },
         "api/v1/content/page"},
        {"ContentGetResourceExternalUrl", [](B b) { return b.ContentGetResourceExternalUrl(12); },
         "api/v1/content/external-url/12"},
        {"AgreementRequired", [](B b) { return b.AgreementRequired(); },
         "api/v1/agreement/required"},
        {"AgreementAccept", [](B b) { return b.AgreementAccept(5); }, "api/v1/agreement/accept/5"},
        {"AnnouncementLatest", [](B b) { return b.AnnouncementLatest(); },
         "api/v1/announcements/latest"},
        {"AnnouncementMarkAllAsRead", [](B b) { return b.AnnouncementMarkAllAsRead(); },
         "api/v1/announcements/mark-all-read"},
        {"AnalyticsDownloadClick", [](B b) { return b.AnalyticsDownloadClick(); },
         "api/v1/analytics/download-click"},
        {"GamificationProfile", [](B b) { return b.GamificationProfile(); },
         "api/v1/gamification/profile"},
        {"GamificationBadges", [](B b) { return b.GamificationBadges(); },
         "api/v1/gamification/badges"},
        {"GamificationRetroactive", [](B b) { return b.GamificationRetroactive(); },
         "api/v1/gamification/retroactive"},
        {"GamificationVisitProgressPage", [](B b) { return b.GamificationVisitProgressPage(); },
         "api/v1/gamification/visit-progress-page"},
        {"GamificationEnabledSetting", [](B b) { return b.GamificationEnabledSetting(); },
         "api/v1/settings/gamification-enabled"},
        {"PersonaPromptingEnabledSetting", [](B b) { return b.PersonaPromptingEnabledSetting(); },
         "api/v1/settings/persona-prompting-enabled"},
        {"EngagementTrack", [](B b) { return b.EngagementTrack(); }, "api/v1/engagement/track"},
        {"ResponseTransform", [](B b) { return b.ResponseTransform(42); },
         "api/v1/responses/42/transform"},
        {"FigureAnnotations", [](B b) { return b.FigureAnnotations(9); },
         "api/v1/figures/9/annotations"},
        {"FigureAnnotationsByLocation", [](B b) { return b.FigureAnnotationsByLocation(3, 7); },
         "api/v1/figures/by-location/3/7/annotations"},
        {"DrugSummary", [](B b) { return b.DrugSummary("aspirin"); },
         "api/v1/drugs/aspirin/summary"},
        {"CommunityErrorReport", [](B b) { return b.CommunityErrorReport(); },
         "api/v1/community/error-report"},
        {"CommunitySuggestResource", [](B b) { return b.CommunitySuggestResource(); },
         "api/v1/community/suggest-resource"},
        {"CommunityShareUseCase", [](B b) { return b.CommunityShareUseCase(); },
         "api/v1/community/use-case"},
        {"CommunityFeedback", [](B b) { return b.CommunityFeedback(); },
         "api/v1/community/feedback"},
        {"CommunityStakeholderFeedback", [](B b) { return b.CommunityStakeholderFeedback(); },
         "api/v1/community/stakeholder-feedback"},
        {"DevicesRegister", [](B b) { return b.DevicesRegister(); }, "api/v1/devices/register"},
        {"DevicesUnregister", [](B b) { return b.DevicesUnregister(); },
         "api/v1/devices/unregister"},
        {"DevicesToggleEnabled", [](B b) { return b.DevicesToggleEnabled(); },
         "api/v1/devices/toggle-enabled"},
        {"DevicesState", [](B b) { return b.DevicesState(); }, "api/v1/devices/state"},
        {"InAppEventsVisible", [](B b) { return b.InAppEventsVisible(); },
         "api/v1/in-app-events/visible"},
        {"InAppEventContent", [](B b) { return b.InAppEventContent("spring", "fr"); },
         "api/v1/in-app-events/spring/content?locale=fr"},
        {"ContestEnter", [](B b) { return b.ContestEnter("spring"); },
         "api/v1/contests/spring/enter"},
        {"ContestStatus", [](B b) { return b.ContestStatus("spring"); },
         "api/v1/contests/spring/status"},
        {"BuildEndpoint", [](B b) { return b.BuildEndpoint("/custom/path"); },
         "api/v1/custom/path"},
    };
}

// Passing std::nullopt is different from passing nothing: it clears the version that a fresh
// configuration would carry, while the default argument sets v1. The configuration is a local that
// ends with this call, so the builder has to take what it needs while it is constructed.
ApiUrlBuilder MakeBuilder(std::optional<std::string> version = "v1") {
    ApiConfiguration configuration;
    configuration.Version = std::move(version);
    return ApiUrlBuilder(configuration);
}

TEST(ApiUrlBuilderTest, EveryOperationBuildsItsPath) {
    const ApiUrlBuilder builder = MakeBuilder();
    const auto cases = AllOperations();
    // The loop below would pass just as well with a row missing, so the count is fixed separately
    // and must be raised together with the list.
    EXPECT_EQ(cases.size(), 58u);
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.build(builder), c.expected);
    }
}

// What the dev server does with the table: a route pattern per row, integers as signed decimals,
// texts as one path segment.
std::regex RoutePattern(const ApiRoute& route) {
    // The version is written out here, so the patterns fit paths from a builder made with the
    // default v1 and no other version.
    std::string pattern = "api/v1/";
    // Some routes end in a part that the builder leaves to its caller. Joining that part to the
    // template gives the full path the server sees, which is why the test below also completes the
    // path of ChatDeleteThread before matching.
    const std::string full = std::string(route.Template) + std::string(route.AppendedByCaller);
    // The header has no increment because the step varies: a placeholder is skipped up to its
    // closing brace, while an ordinary character advances by one.
    for (std::size_t i = 0; i < full.size();) {
        if (full[i] == '{') {
            const std::size_t close = full.find('}', i);
            // Looks at the four characters before the closing brace. In {id:int} the brace is at
            // offset 7, so offsets 3 to 6 are compared and give :int. This relies on a closing
            // brace following each opening one.
            const bool isInt = full.compare(close - 4, 4, ":int") == 0;
            // A template like x/{id:int}/y becomes api/v1/x/-?[0-9]+/y. Text placeholders need at
            // least one character and stop at a slash, question mark or hash, so a value cannot
            // spread into the next segment and make two routes look alike.
            pattern += isInt ? "-?[0-9]+" : "[^/?#]+";
            i = close + 1;
        } else {
            // Characters with a meaning in regular expressions are escaped. Otherwise a dot in a
            // template would match any character and the ambiguity check would report false
            // matches.
            if (std::string_view(".?*+()[]^$|\\").find(full[i]) != std::string_view::npos) {
                pattern += '\\';
            }
            pattern += full[i++];
        }
    }
    // No anchors are needed, because the caller uses regex_match, which succeeds only when the
    // whole path fits the pattern.
    return std::regex(pattern);
}

// The route table the dev server mounts matches every client path, each path matches the route
// of its own operation and no other route of the same method, and the table has one row per
// operation (BuildEndpoint aside) in declaration order.
TEST(ApiUrlBuilderTest, TheRouteTableMatchesTheBuilderWithoutAmbiguity) {
    const ApiUrlBuilder builder = MakeBuilder();
    const auto cases = AllOperations();
    const auto routes = ApiRoutes::All();
    // This has to stop the test rather than just record a failure, since the loop below uses route
    // positions to index the cases. The one case without a route is BuildEndpoint.
    ASSERT_EQ(routes.size(), cases.size() - 1);

    // Filled completely before any matching starts, because the second part looks up the paths of
    // other operations too. A name missing from the map would yield an empty path there.
    std::map<std::string, std::string> clientPaths;
    for (std::size_t i = 0; i < routes.size(); ++i) {
        EXPECT_EQ(routes[i].Operation, cases[i].operation);
        std::string path = cases[i].build(builder);
        if (routes[i].Operation == "ChatDeleteThread") path += "/17";  // what the chat appends
        // Route templates cover the path without its query, so the query is cut off:
        // in-app-events/spring/content?locale=fr is matched as in-app-events/spring/content.
        // Without a question mark, find returns npos and substr keeps the whole path.
        clientPaths[std::string(routes[i].Operation)] = path.substr(0, path.find('?'));
    }
    for (const ApiRoute& route : routes) {
        SCOPED_TRACE(route.Operation);
        EXPECT_TRUE(route.Method == "GET" || route.Method == "POST");
        for (const ApiRoute& other : routes) {
            // Two routes may share a path if their methods differ, so a match across methods is no
            // ambiguity.
            if (other.Method != route.Method) continue;
            const bool matches =
                std::regex_match(clientPaths[std::string(other.Operation)], RoutePattern(route));
            // Both loops take references into the same table, so equal addresses mean the same
            // row. Looping by value would make this comparison false even for a route and itself.
            // The check works both ways: a route must match its own path, and must reject the
            // paths of the others.
            EXPECT_EQ(matches, &other == &route) << "path of " << other.Operation;
        }
    }
}

TEST(ApiUrlBuilderTest, TheSettingTogglesAndTheContestEntryShareOneWriteMethod) {
    // The three routes are compared with the shared constant and not with a literal, so they
    // follow a change of the constant together. This line keeps that constant from becoming a read
    // method.
    EXPECT_NE(ApiRoutes::WriteMethod, "GET");
    EXPECT_EQ(ApiRoutes::GamificationEnabledSetting.Method, ApiRoutes::WriteMethod);
    EXPECT_EQ(ApiRoutes::PersonaPromptingEnabledSetting.Method, ApiRoutes::WriteMethod);
    EXPECT_EQ(ApiRoutes::ContestEnter.Method, ApiRoutes::WriteMethod);
}

TEST(ApiUrlBuilderTest, AgreementAcceptHasSeventeenFixedCharactersBeforeTheId) {
    const ApiUrlBuilder builder = MakeBuilder();
    const std::string path = builder.AgreementAccept(123);
    // The fixed part is agreement/accept/, which is 9 + 1 + 6 + 1 = 17 characters, and the id 123
    // adds 3. With the base path api/v1/ of 7 characters the total is 27.
    EXPECT_EQ(path.size(), builder.ApiBasePath().size() + 17 + 3);
    EXPECT_TRUE(path.ends_with("/123"));
}

TEST(ApiUrlBuilderTest, TheVersionComesFromConfigurationOnce) {
    // A missing version falls back to v1, but an empty one is taken as it is, which leaves two
    // slashes in a row: api/ followed by nothing and another slash.
    EXPECT_EQ(MakeBuilder(std::nullopt).AuthLogin(), "api/v1/auth/login");
    EXPECT_EQ(MakeBuilder("").ApiBasePath(), "api//");
    EXPECT_EQ(MakeBuilder("").AuthLogin(), "api//auth/login");
    EXPECT_EQ(MakeBuilder("v2").ResponseTransform(1), "api/v2/responses/1/transform");
    EXPECT_EQ(ApiConfiguration().Version, "v1");
    EXPECT_EQ(ApiConfiguration().BaseAddress, std::nullopt);

    ApiConfiguration configuration;
    configuration.Version = "v3";
    const ApiUrlBuilder builder(configuration);
    // Changing the configuration after construction must not reach the builder, which still
    // answers with v3. Paths therefore stay the same for the lifetime of a builder.
    configuration.Version = "v4";
    EXPECT_EQ(builder.ApiBasePath(), "api/v3/");
}

TEST(ApiUrlBuilderTest, DrugNamesOfDotsStayOneSegment) {
    const ApiUrlBuilder builder = MakeBuilder();
    // A bare . or .. is a relative segment that URL resolution removes, so api/v1/drugs/../summary
    // would collapse to api/v1/summary. Names made of dots alone are escaped for that reason,
    // while a dot inside a longer name such as a.b stays readable.
    EXPECT_EQ(builder.DrugSummary("."), "api/v1/drugs/%2E/summary");
    EXPECT_EQ(builder.DrugSummary(".."), "api/v1/drugs/%2E%2E/summary");
    EXPECT_EQ(builder.DrugSummary("a.b"), "api/v1/drugs/a.b/summary");
}

TEST(ApiUrlBuilderTest, TextParametersAreDataEscaped) {
    const ApiUrlBuilder builder = MakeBuilder();
    struct Case {
        std::string text;
        std::string escaped;
    };
    // Letters, digits and the marks - . _ ~ pass unchanged, and other characters become the
    // percent codes of their UTF-8 bytes: ë is the two bytes C3 AB, so it turns into %C3%AB. A
    // space becomes %20 and not a plus sign, and surrounding spaces are kept. Empty text leaves an
    // empty segment, as in drugs//summary.
    const Case cases[] = {
        {"acetyl salicylic/acid", "acetyl%20salicylic%2Facid"},
        {"a&b?c#d/e", "a%26b%3Fc%23d%2Fe"},
        {"100%+=;:@", "100%25%2B%3D%3B%3A%40"},
        {"Zoë 日本", "Zo%C3%AB%20%E6%97%A5%E6%9C%AC"},
        {"AZaz09-._~", "AZaz09-._~"},
        {" padded ", "%20padded%20"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(builder.DrugSummary(c.text), "api/v1/drugs/" + c.escaped + "/summary");
        EXPECT_EQ(builder.ContestEnter(c.text), "api/v1/contests/" + c.escaped + "/enter");
        EXPECT_EQ(builder.ContestStatus(c.text), "api/v1/contests/" + c.escaped + "/status");
        EXPECT_EQ(builder.InAppEventContent(c.text, std::nullopt),
                  "api/v1/in-app-events/" + c.escaped + "/content");
        // The same escaping applies to the query value, except that an empty locale drops the
        // query altogether instead of leaving locale= without a value.
        EXPECT_EQ(builder.InAppEventContent("k", c.text),
                  c.text.empty() ? "api/v1/in-app-events/k/content"
                                 : "api/v1/in-app-events/k/content?locale=" + c.escaped);
    }
}

TEST(ApiUrlBuilderTest, LocaleForms) {
    const ApiUrlBuilder builder = MakeBuilder();
    EXPECT_EQ(builder.InAppEventContent("k", std::nullopt), builder.InAppEventContent("k", ""));
    // The locale is not trimmed: a single space counts as a value and is sent escaped, unlike the
    // empty text above.
    EXPECT_EQ(builder.InAppEventContent("k", " "), "api/v1/in-app-events/k/content?locale=%20");
    EXPECT_EQ(builder.InAppEventContent("k", "pt-BR"),
              "api/v1/in-app-events/k/content?locale=pt-BR");
}

TEST(ApiUrlBuilderTest, IntegersAreSignedDecimals) {
    const ApiUrlBuilder builder = MakeBuilder();
    // Zero and negative ids are written as they are and not rejected, which agrees with the
    // optional minus sign in the route patterns.
    EXPECT_EQ(builder.FigureAnnotationsByLocation(-3, 0),
              "api/v1/figures/by-location/-3/0/annotations");
    EXPECT_EQ(builder.AgreementAccept(-1), "api/v1/agreement/accept/-1");
    EXPECT_EQ(builder.ContentGetResourceExternalUrl(2147483647),
              "api/v1/content/external-url/2147483647");
    // The smallest int is written as a subtraction because 2147483648 does not fit in a 32-bit
    // int, so negating that literal would give a wider type.
    EXPECT_EQ(builder.ResponseTransform(-2147483647 - 1), "api/v1/responses/-2147483648/transform");
}

TEST(ApiUrlBuilderTest, BuildEndpointDropsEveryLeadingSeparatorAndEscapesNothing) {
    const ApiUrlBuilder builder = MakeBuilder();
    EXPECT_EQ(builder.BuildEndpoint("//a/b"), "api/v1/a/b");
    // Only separators at the front are dropped. The double slash inside, the query and the raw
    // space come through untouched, so escaping is left to the caller here, unlike with the text
    // parameters above.
    EXPECT_EQ(builder.BuildEndpoint("a//b/?q=1 2"), "api/v1/a//b/?q=1 2");
    // Input of nothing but separators ends up like empty input: the base path with its closing
    // slash.
    EXPECT_EQ(builder.BuildEndpoint("///"), "api/v1/");
    EXPECT_EQ(builder.BuildEndpoint(""), "api/v1/");
}

}  // namespace
