// The resource viewer's loading side against the dev server over real HTTP, with the page and
// the offline cache played by in-memory stand-ins.
#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "components/localization/StringResourceCatalog.h"
#include "components/routing/NavigationManager.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/TestRenderer.h"
#include "devserver/DevServer.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/http/CurlHttpHandler.h"
#include "runtime/http/DelegatingHandler.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpRequestMessage.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "runtime/tasks/ThreadPool.h"
#include "shared/models/configuration/ApiConfiguration.h"
#include "shared/services/ApiUrlBuilder.h"
#include "support/LoopbackServer.h"
#include "support/shared/FakeAppStorage.h"
#include "ui/library/components/ResourceViewer.h"
#include "ui/shell/UiShellServices.h"
#include "ui/shell/services/UiStorageKeys.h"
#include "web/Names.h"

namespace Velmora::UI::Library {
namespace {

namespace ScriptFunctions = Names::ScriptFunctions;
using Bytes = std::vector<std::uint8_t>;
using Velmora::Components::Testing::FakeJSRuntime;
using Velmora::Components::Testing::TestRenderer;
using Velmora::Shared::Models::Cache::PdfCacheMetadata;

// When armed, holds the answer to the next document request back until released, and lets it
// come also when its load was superseded meanwhile: an answer that was on its way.
struct DocumentGate {
    // One-shot: the handler clears it when it takes a document request, so one arming holds
    // exactly one answer and later document requests go straight through.
    bool Armed = false;
    // True from the moment the answer has arrived until the handler runs again after the release.
    // Tests poll it at both ends: first to know that the old answer is in hand, then to know that
    // it has been passed on.
    bool Waiting = false;
    // Completed by the test to let the held answer go. It stays completed afterwards, so one gate
    // serves a single hold.
    Runtime::TaskCompletionSource<> Release;
};

// Records the address of every request it passes on.
class RecordingHandler : public Runtime::DelegatingHandler {
public:
    // The inner handler is the real curl one, so requests do go over the network. The list and the
    // gate are shared with the factory because each client gets its own handler while the tests
    // look at one common record.
    RecordingHandler(std::shared_ptr<std::vector<std::string>> addresses,
                     std::shared_ptr<DocumentGate> gate)
        : DelegatingHandler(std::make_shared<Runtime::CurlHttpHandler>()),
          addresses_(std::move(addresses)),
          gate_(std::move(gate)) {}
    Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> SendAsync(
        std::shared_ptr<Runtime::HttpRequestMessage> request,
        Runtime::CancellationToken token) override {
        // Recorded before sending, so a request that later fails, times out or is cancelled is in
        // the list too.
        addresses_->push_back(request->RequestUri());
        // Only the document route can be held. The resource list and other requests keep the
        // caller's token and pass through even while the gate is armed.
        if (!gate_->Armed || request->RequestUri().find("content/document") == std::string::npos)
            co_return co_await DelegatingHandler::SendAsync(std::move(request), token);
        // Disarmed before the first suspension: the newer load's document request arrives while
        // this one is still waiting, and must not be caught as well.
        gate_->Armed = false;
        // The empty token cuts this request off from the caller's cancellation. With the caller's
        // own token, superseding the load would end the request here and no late answer would be
        // left to deliver.
        auto response = co_await DelegatingHandler::SendAsync(std::move(request), {});
        gate_->Waiting = true;
        co_await gate_->Release.Task();
        gate_->Waiting = false;
        co_return response;
    }

private:
    std::shared_ptr<std::vector<std::string>> addresses_;
    std::shared_ptr<DocumentGate> gate_;
};

// Clients of the dev server carrying a member's access token; they record the addresses asked
// for and time out after `Timeout`.
class DevServerClients : public Runtime::IHttpClientFactory {
public:
    DevServerClients(std::string base, std::string token)
        : base_(std::move(base)), token_(std::move(token)) {}
    // The base address and the time-out are read here, so changing them affects clients created
    // afterwards and not one already handed out. A test therefore sets them before it opens the
    // viewer or starts the next load.
    std::shared_ptr<Runtime::HttpClient> CreateClient(std::string_view name) override {
        EXPECT_EQ(name, ResourceViewer::AuthenticatedClientName);
        auto client = std::make_shared<Runtime::HttpClient>(
            std::make_shared<RecordingHandler>(Requested, Gate));
        client->SetBaseAddress(base_);
        client->SetDefaultRequestHeader("Authorization", "Bearer " + token_);
        client->SetTimeout(Timeout);
        return client;
    }
    // Clients made from now on talk to another server.
    void SetBase(std::string base) { base_ = std::move(base); }
    // Shared by the handlers of all clients from this factory, in the order the requests were
    // made. It holds requests of every kind, so a test interested in documents filters it by
    // address.
    std::shared_ptr<std::vector<std::string>> Requested =
        std::make_shared<std::vector<std::string>>();
    std::shared_ptr<DocumentGate> Gate = std::make_shared<DocumentGate>();
    std::chrono::milliseconds Timeout = Runtime::HttpClient::DefaultTimeout;

private:
    std::string base_;
    std::string token_;
};

// The offline cache as a map; records the stores the viewer starts.
class MemoryPdfCache : public Velmora::Shared::Services::IPdfCacheService {
public:
    struct Store {
        int VersionId, ResourceId, VersionNumber;
        std::size_t Size;
        std::string Title;
    };
    // Looks up by version id, not by resource id. A miss is counted in Reads just like a hit, and
    // both answer with a task that is already complete, so a cache lookup adds no wait of its own
    // to a load.
    Runtime::Task<std::optional<Bytes>> GetCachedPdfAsync(int id) override {
        std::lock_guard lock(mutex_);
        ++Reads;
        auto it = documents_.find(id);
        if (it == documents_.end())
            return Runtime::Task<std::optional<Bytes>>::FromResult(std::nullopt);
        return Runtime::Task<std::optional<Bytes>>::FromResult(it->second);
    }
    // Keeps a record of the call and also the bytes, so a document stored here is found by a later
    // lookup of the same version id. A second store under that id replaces the bytes but adds
    // another entry to the record.
    Runtime::Task<> CachePdfAsync(int id, int resourceId, int number,
                                  std::shared_ptr<const Bytes> pdf, std::string title) override {
        std::lock_guard lock(mutex_);
        Stores.push_back({id, resourceId, number, pdf->size(), title});
        documents_[id] = *pdf;
        return Runtime::CompletedTask();
    }
    // This and the other maintenance calls below complete at once with fixed answers and leave the
    // map untouched: clearing, evicting or removing has no effect on what GetCachedPdfAsync finds.
    Runtime::Task<bool> IsCachedAsync(int) override {
        return Runtime::Task<bool>::FromResult(false);
    }
    Runtime::Task<> ClearCacheAsync() override { return Runtime::CompletedTask(); }
    Runtime::Task<std::int64_t> GetCacheSizeAsync() override {
        return Runtime::Task<std::int64_t>::FromResult(0);
    }
    Runtime::Task<> EvictOldEntriesAsync(int) override { return Runtime::CompletedTask(); }
    Runtime::Task<std::vector<PdfCacheMetadata>> GetAllCachedPdfsAsync() override {
        return Runtime::Task<std::vector<PdfCacheMetadata>>::FromResult({});
    }
    Runtime::Task<> RemoveCachedPdfAsync(int) override { return Runtime::CompletedTask(); }

    // Fills the map without adding to the record, so a test can have a document cached beforehand
    // and still assert that the viewer itself stored nothing.
    void Put(int id, Bytes pdf) {
        std::lock_guard lock(mutex_);
        documents_[id] = std::move(pdf);
    }
    // Hands out a copy taken under the lock, so a test can poll it while a store is under way and
    // keep the result after later stores.
    std::vector<Store> StoresSoFar() {
        std::lock_guard lock(mutex_);
        return Stores;
    }

    // Counts lookups, including those that find nothing. Zero therefore means that a load ended
    // before it asked the cache at all.
    int Reads = 0;
    std::vector<Store> Stores;

private:
    std::mutex mutex_;
    std::map<int, Bytes> documents_;
};

// The viewer with a stand-in for the chat beside it (the chat has its own tests).
class ViewerWithoutChat : public ResourceViewer {
protected:
    // Leaves a marker element where the chat would be, so the layout test can still check that the
    // viewer makes room for it inside its own scope.
    void BuildChatBubble(Velmora::Components::RenderTreeBuilder& builder) override {
        builder.Element("div", {{"class", "chat-bubble-stand-in"}});
    }
};

// Records the addresses handed to the system browser.
class RecordingExternalLinks : public Velmora::Shared::Services::IExternalLinkService {
public:
    Runtime::Task<> OpenUrlAsync(std::string url) override {
        Opened.push_back(std::move(url));
        return Runtime::CompletedTask();
    }
    std::vector<std::string> Opened;
};

// The in-memory preferences, counting the writes (each a rewrite of the file in the client).
class CountingAppStorage : public Velmora::Shared::Testing::FakeAppStorage {
public:
    // Counts the call and then stores the value as usual, so a test can check both how often
    // something was written and what was written last.
    Runtime::Task<> SetItemAsync(std::string key, std::string value) override {
        ++Writes;
        return FakeAppStorage::SetItemAsync(std::move(key), std::move(value));
    }
    int Writes = 0;
};

class ResourceViewerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        DevServer::DevServerOptions options;
        // Port 0 asks the system for any free port. Start returns the one it got, and each address
        // used later is built from that number.
        options.Port = 0;
        options.TestControl = true;
        // The environment variable must name the source root when the tests run, since the
        // server's data is looked up below it.
        options.DataFolder =
            std::filesystem::path(std::getenv("VELMORA_SOURCE_DIR")) / "tools/devserver/data";
        server_ = new DevServer::DevServer(options);
        port_ = server_->Start();
        // The session is made once per suite. Each client from DevServerClients then sends this
        // token as its bearer header, so the viewer's requests count as those of the user
        // "member".
        auto session =
            Control().Post("/test-control/session", R"({"userName":"member"})", "application/json");
        token_ = boost::json::parse(session->body).at("accessToken").as_string().c_str();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Makes a new client for each call, aimed at port_, so it is of use only after the server has
    // started.
    static httplib::Client Control() { return httplib::Client("127.0.0.1", port_); }

    ResourceViewerTest() {
        // Comes before anything else because the server outlives the single test: the tests
        // compare absolute request counts, such as exactly one document request, and those must
        // start from zero.
        Control().Post("/test-control/reset");
        js_ = std::make_shared<FakeJSRuntime>();
        cache_ = std::make_shared<MemoryPdfCache>();
        Runtime::ServiceCollection services;
        services.AddSingleton<Velmora::Shared::Services::IAppStorage>(storage_);
        UI::Shared::UiShellServices::Add(
            services, std::make_shared<Velmora::Components::StringResourceCatalog>());
        Velmora::Shared::Models::Configuration::ApiConfiguration configuration;
        services.AddSingleton<Velmora::Shared::Services::IApiUrlBuilder>(
            std::make_shared<Velmora::Shared::Services::ApiUrlBuilder>(configuration));
        services.AddSingleton<Velmora::Shared::Services::IPdfCacheService>(cache_);
        clients_ = std::make_shared<DevServerClients>(
            "http://127.0.0.1:" + std::to_string(port_) + "/", token_);
        services.AddSingleton<Runtime::IHttpClientFactory>(clients_);
        services.AddSingleton<Velmora::Components::IJSRuntime>(js_);
        services.AddSingleton<Velmora::Shared::Services::IExternalLinkService>(links_);
        // The base matters to two tests: a relative address such as "view-resource?id=101&page=3"
        // is resolved against it, and after an external resource the viewer is expected back at
        // exactly this base.
        navigation_->Initialize("app://velmora/", "app://velmora/view-resource");
        services.AddSingleton<Velmora::Components::NavigationManager>(navigation_);
        // Built last, because the provider is made from what has been registered up to this point.
        // A service added to the collection later would not be part of the page.
        page_ = std::make_unique<TestRenderer>(services.BuildServiceProvider());
    }

    // The fields are pasted into the JSON object after the route, so the caller passes bare
    // members without braces. For example, "status":500,"times":1 becomes {"route":"GET
    // /api/v1/content/document","status":500,"times":1}. An answer other than 204 means that the
    // server did not accept the rule.
    static void Force(const std::string& fields) {
        auto answer = Control().Post("/test-control/force",
                                     R"({"route":"GET /api/v1/content/document",)" + fields + "}",
                                     "application/json");
        ASSERT_EQ(answer->status, 204);
    }
    // Asks the server how many document requests have reached it. A route that was not requested
    // is absent from the answer and counts as 0, so "no request" needs no special case in the
    // tests.
    static int DocumentRequests() {
        const auto counts = boost::json::parse(Control().Get("/test-control/requests")->body);
        const auto* count = counts.as_object().if_contains("GET /api/v1/content/document");
        return count ? static_cast<int>(count->as_int64()) : 0;
    }

    // Runs the page's dispatcher, in real time, until `done` holds.
    template <class Predicate>
    void RunUntil(Predicate done) {
        // Real HTTP answers arrive from outside the dispatcher, so an idle dispatcher does not
        // mean that a load is over. This helper keeps it running in short slices until the
        // condition holds, with 20 seconds as the limit for the whole wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            // A fatal assertion leaves only this helper, not the test that called it. After a
            // time-out the test goes on, and its own expectations may fail as well.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "timed out";
            // A 2 ms sleep on a pool thread gives the dispatcher something to wait for: it handles
            // whatever is posted during that time, then returns so that the condition is looked at
            // again. This also sets how finely a test can observe progress.
            auto tick = Runtime::ThreadPool::Shared().RunAsync(
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
            page_->Dispatcher().RunUntilComplete(tick, std::chrono::seconds(5));
        }
    }
    // Counts how often a document was handed to the page, whether it came from the network or from
    // the cache. Failed downloads do not appear here, which is how tests tell "requested" from
    // "shown".
    std::size_t Loads() const { return js_->CallsTo(ScriptFunctions::LoadDocument).size(); }
    // Renders the viewer with the parameters a link would give it. Leaving the id empty makes it
    // fall back on the open resource. The origin is fixed, and comes back in the document request
    // as Origin=chat%20citation.
    std::shared_ptr<ResourceViewer> Open(std::optional<int> id, std::optional<int> page = 1,
                                         std::optional<std::string> search = std::nullopt,
                                         std::optional<int> versionId = std::nullopt) {
        return page_->Render<ViewerWithoutChat>([&](ResourceViewer& viewer) {
            viewer.Id = id;
            viewer.Page = page;
            viewer.Search = search;
            viewer.Origin = "chat citation";
            viewer.ResourceVersionId = versionId;
        });
    }

    static inline DevServer::DevServer* server_ = nullptr;
    static inline int port_ = 0;
    static inline std::string token_;
    std::shared_ptr<FakeJSRuntime> js_;
    std::shared_ptr<DevServerClients> clients_;
    std::shared_ptr<MemoryPdfCache> cache_;
    std::shared_ptr<CountingAppStorage> storage_ = std::make_shared<CountingAppStorage>();
    std::shared_ptr<RecordingExternalLinks> links_ = std::make_shared<RecordingExternalLinks>();
    std::shared_ptr<Velmora::Components::NavigationManager> navigation_ =
        std::make_shared<Velmora::Components::NavigationManager>();
    std::unique_ptr<TestRenderer> page_;
};

TEST_F(ResourceViewerTest, DownloadsShowsAndCachesThenMovesWithinTheShownDocument) {
    // The quotation marks are part of the phrase passed in. They are gone both from the address
    // fragment and from the search box below, and the spaces in the fragment are encoded as %20.
    const auto viewer = Open(101, 3, "\"Adjust the dose when creatinine clearance\"");
    RunUntil([&] { return !viewer->IsLoading(); });

    const auto loads = js_->CallsTo(ScriptFunctions::LoadDocument);
    ASSERT_EQ(loads.size(), 1u);
    const Bytes shown = loads[0].BinaryArgument(0);
    EXPECT_EQ(std::string(shown.begin(), shown.begin() + 5), "%PDF-");
    EXPECT_EQ(loads[0].Argument<std::string>(1),
              "page=3&search=Adjust%20the%20dose%20when%20creatinine%20clearance");
    EXPECT_EQ(viewer->SearchQuery(), "Adjust the dose when creatinine clearance");
    EXPECT_EQ(viewer->LoadedResourceId(), 101);
    // Storing is waited for separately, because the load may already count as finished before the
    // document has gone into the cache.
    RunUntil([&] { return !cache_->StoresSoFar().empty(); });
    const auto store = cache_->StoresSoFar().at(0);
    // No version was asked for in this test, so the id and number are those the viewer found for
    // resource 101 itself.
    EXPECT_EQ(store.VersionId, 1101);
    EXPECT_EQ(store.VersionNumber, 3);
    EXPECT_EQ(store.Size, shown.size());
    EXPECT_EQ(store.Title, "Renal Dosing Handbook");

    // Another citation into the same document, even of another version: no request, no load.
    page_->SetParameters(viewer, [](ResourceViewer& v) {
        v.Page = 5;
        v.Search = std::nullopt;
        v.ResourceVersionId = 77;
    });
    // Still the one request of the first load. The new version id 77 alone does not make the
    // viewer fetch again while resource 101 is on screen.
    EXPECT_EQ(DocumentRequests(), 1);
    EXPECT_EQ(Loads(), 1u);
    const auto moves = js_->CallsTo(ScriptFunctions::NavigateDocument);
    ASSERT_EQ(moves.size(), 1u);
    // With no search phrase the fragment holds the page alone; the phrase of the first citation is
    // not carried over.
    EXPECT_EQ(moves[0].Argument<std::string>(0), "page=5");
}

TEST_F(ResourceViewerTest, OpensTheOpenResourceFromTheOfflineCacheWithoutARequest) {
    const Bytes cached{'%', 'P', 'D', 'F', '-', '1'};
    // The cache is keyed by version id. The viewer is later asked for resource 102 and has to
    // arrive at 1102 by itself to find this entry.
    cache_->Put(1102, cached);
    // Neither a parameter nor an open resource: only the in-document call, still loading.
    const auto viewer = Open(std::nullopt, std::nullopt);
    EXPECT_EQ(js_->CallsTo(ScriptFunctions::NavigateDocument).size(), 1u);
    EXPECT_TRUE(viewer->IsLoading());

    viewer->DataTransfer->OpenResourceId = 102;  // as a citation records it
    viewer->DataTransfer->OpenResourcePageNumber = 2;
    viewer->DataTransfer->OpenResourceSearchPhrase = "Refer any infant";
    // Nothing is changed here. The call only makes the viewer look at its parameters again, and
    // since it still has no id it now picks up the open resource recorded just above.
    page_->SetParameters(viewer, [](ResourceViewer&) {});
    RunUntil([&] { return !viewer->IsLoading(); });
    const auto loads = js_->CallsTo(ScriptFunctions::LoadDocument);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].BinaryArgument(0), cached);
    EXPECT_EQ(loads[0].Argument<std::string>(1), "page=2&search=Refer%20any%20infant");
    EXPECT_EQ(DocumentRequests(), 0);
    EXPECT_TRUE(cache_->StoresSoFar().empty());
    EXPECT_EQ(viewer->DataTransfer->Resources->size(), 4u) << "the list was fetched and kept";
}

TEST_F(ResourceViewerTest, OtherVersionIsRequestedByNameAndCachedAsNumberZero) {
    const auto viewer = Open(101, 1, std::nullopt, 2202);
    // Both conditions are needed: the load can be over before the store is recorded, and at(0)
    // below needs at least one entry.
    RunUntil([&] { return !viewer->IsLoading() && !cache_->StoresSoFar().empty(); });
    const auto store = cache_->StoresSoFar().at(0);
    EXPECT_EQ(store.VersionId, 2202);
    // Only the id of the requested version is known for certain, so its number is stored as 0
    // instead of the current version's number, which would label the wrong text.
    EXPECT_EQ(store.VersionNumber, 0);
    std::vector<std::string> documents;
    for (const auto& address : *clients_->Requested)
        if (address.find("content/document") != std::string::npos) documents.push_back(address);
    // Fatal on purpose, because the next line reads the first element.
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_NE(documents[0].find("?Id=101&Page=1&Origin=chat%20citation&ResourceVersionId=2202"),
              std::string::npos)
        << documents[0];
}

// The version a download is cached under is the one its own load asked for, also when a newer
// load asks for another while the page still takes the document.
TEST_F(ResourceViewerTest, ADownloadIsCachedUnderTheVersionItsLoadAskedFor) {
    // The page's answer to the load call is held back, which stops the first load after its
    // download and before its store. That is the gap in which the parameters change.
    js_->Setup(std::string(ScriptFunctions::LoadDocument)).Holds();
    const auto viewer = Open(101, 1, std::nullopt, 2202);
    // One held call means that the download of version 2202 is complete and the page has been
    // given the bytes.
    RunUntil([&] { return js_->HeldCallCount() == 1; });
    // From here on the viewer's parameters describe resource 102. If the first load read them when
    // storing, it would file the bytes of 101 under the newer resource's version.
    page_->SetParameters(viewer, [](ResourceViewer& v) {
        v.Id = 102;
        v.ResourceVersionId = std::nullopt;
    });
    js_->Complete(ScriptFunctions::LoadDocument);
    RunUntil([&] { return !cache_->StoresSoFar().empty(); });
    const auto store = cache_->StoresSoFar().at(0);
    EXPECT_EQ(store.ResourceId, 101);
    EXPECT_EQ(store.VersionId, 2202);
    EXPECT_EQ(store.VersionNumber, 0) << "another version than the current one";
}

// Anything above the viewer may render again (a window focus, a change of language): the same
// parameters come again, and the viewer stays where the member moved it, with their own search.
// A citation followed again, even the same one, moves it back.
TEST_F(ResourceViewerTest, ARenderAgainLeavesTheViewerAloneAFollowedCitationMovesIt) {
    const auto viewer = Open(101, 3, "creatinine clearance");
    RunUntil([&] { return !viewer->IsLoading(); });
    page_->RunUntilIdle();
    // Typed but not confirmed, so the text exists only in the viewer. It differs from the
    // citation's phrase, which makes any overwriting visible.
    page_->Input(page_->Find("#velmora-document-search"), std::string("dose"));

    page_->SetParameters(viewer, [](ResourceViewer&) {});
    page_->RunUntilIdle();
    EXPECT_TRUE(js_->CallsTo(ScriptFunctions::NavigateDocument).empty());
    EXPECT_EQ(viewer->SearchQuery(), "dose");
    EXPECT_EQ(page_->Find("#velmora-document-search").Value(), "dose");

    // The address names the same resource and page as before, so the parameters alone cannot show
    // that a link was followed. The navigation is what tells this case from the plain new render
    // above.
    navigation_->NavigateTo("view-resource?id=101&page=3");
    page_->SetParameters(viewer, [](ResourceViewer&) {});
    page_->RunUntilIdle();
    const auto moves = js_->CallsTo(ScriptFunctions::NavigateDocument);
    ASSERT_EQ(moves.size(), 1u);
    // The phrase comes from the viewer's Search parameter, as the address here carries none. The
    // member's own "dose" is replaced in the fragment and in the box.
    EXPECT_EQ(moves[0].Argument<std::string>(0), "page=3&search=creatinine%20clearance");
    EXPECT_EQ(page_->Find("#velmora-document-search").Value(), "creatinine clearance");
    EXPECT_EQ(DocumentRequests(), 1);
}

// A server that does not answer in time: the load fails with its notice, and the same citation
// then loads again.
TEST_F(ResourceViewerTest, ATimeOutIsAFailedLoadNotASupersededOne) {
    // Must be set before the viewer opens, since a client takes its time-out when it is created.
    // At 300 ms against an answer delayed by 3000 ms the request is sure to run out of time.
    clients_->Timeout = std::chrono::milliseconds(300);
    Force(R"("status":200,"delayMs":3000,"times":1)");
    const auto viewer = Open(102);
    RunUntil([&] { return !viewer->IsLoading(); });
    EXPECT_TRUE(viewer->LoadFailed());
    // One logged error is what sets a time-out apart from a superseded load. Both end the request
    // early, but a superseded one is expected to leave the console empty.
    EXPECT_EQ(js_->CallsTo(ScriptFunctions::ConsoleError).size(), 1u);
    EXPECT_NE(page_->TryFind(".resource-viewer__failure"), nullptr);

    clients_->Timeout = Runtime::HttpClient::DefaultTimeout;
    // Unchanged parameters normally leave the viewer alone. After a failed load they start it
    // again, so a member can retry by following the same link.
    page_->SetParameters(viewer, [](ResourceViewer&) {});
    RunUntil([&] { return !viewer->IsLoading(); });
    EXPECT_EQ(Loads(), 1u);
    EXPECT_FALSE(viewer->LoadFailed());
}

// A document that failed to open, then back to the one shown before: its notice goes.
TEST_F(ResourceViewerTest, GoingBackToTheShownDocumentTakesTheFailureNoticeAway) {
    const auto viewer = Open(101);
    RunUntil([&] { return !viewer->IsLoading(); });
    // Set only after 101 has been loaded, so the failing answer, given once, goes to the request
    // for 102.
    Force(R"("status":500,"body":"no","times":1)");
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 102; });
    RunUntil([&] { return !viewer->IsLoading(); });
    ASSERT_NE(page_->TryFind(".resource-viewer__failure"), nullptr);

    // The failed load did not replace what is on screen, so 101 is still the shown document. Going
    // back to it takes one move within the page and no new download, yet the notice must still be
    // cleared on that short path.
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 101; });
    page_->RunUntilIdle();
    EXPECT_EQ(js_->CallsTo(ScriptFunctions::NavigateDocument).size(), 1u);
    EXPECT_FALSE(viewer->LoadFailed());
    EXPECT_EQ(page_->TryFind(".resource-viewer__failure"), nullptr);

    // The same after a resource whose address was refused.
    auto list = std::make_shared<std::vector<ResourceViewer::ResourceDTO>>(
        *viewer->DataTransfer->Resources);
    // Index 3 is resource 104, the external one. The change is made in a copy that then takes the
    // place of the viewer's list, so the next load of 104 meets an address that is plain http.
    list->at(3).ExternalUrl = "http://plain.example.org/";
    viewer->DataTransfer->Resources = list;
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 104; });
    RunUntil([&] { return !viewer->IsLoading(); });
    ASSERT_NE(page_->TryFind(".resource-viewer__failure"), nullptr);
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 101; });
    page_->RunUntilIdle();
    // Two moves in total, one for each return to 101: a refused address leaves the shown document
    // in place just as a failed download does.
    EXPECT_EQ(js_->CallsTo(ScriptFunctions::NavigateDocument).size(), 2u);
    EXPECT_EQ(page_->TryFind(".resource-viewer__failure"), nullptr);
}

TEST_F(ResourceViewerTest, ExternalResourceEndsTheLoadWithItsSecureAddressOnly) {
    const auto viewer = Open(104);
    RunUntil([&] { return !viewer->IsLoading(); });
    // The load only records the address; opening it is left to the render that follows, so the
    // page has to settle before the result can be checked.
    page_->RunUntilIdle();
    // The render after the load opens the address once, outside the app, then goes to the chat.
    EXPECT_EQ(links_->Opened, std::vector<std::string>{"https://formulary.example.org/"});
    EXPECT_EQ(navigation_->Uri(), "app://velmora/");
    // Cleared once it has been used. If it stayed set, a later render would open the same address
    // again.
    EXPECT_EQ(viewer->ExternalUrl(), std::nullopt);
    EXPECT_EQ(DocumentRequests(), 0);
    // Even the cache is not asked, as an external resource has no document to look for.
    EXPECT_EQ(cache_->Reads, 0);
    EXPECT_EQ(Loads(), 0u);

    // The next resource loads as usual; an address that is not https is never taken.
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 102; });
    RunUntil([&] { return !viewer->IsLoading(); });
    EXPECT_EQ(Loads(), 1u);
    auto list = std::make_shared<std::vector<ResourceViewer::ResourceDTO>>(
        *viewer->DataTransfer->Resources);
    // A script address stands for the worst case of a link that must not reach the browser. It
    // takes the same path as plain http does: the load ends with the failure notice.
    list->at(3).ExternalUrl = "javascript:alert(1)";
    viewer->DataTransfer->Resources = list;
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 104; });
    RunUntil([&] { return !viewer->IsLoading(); });
    page_->RunUntilIdle();
    EXPECT_EQ(links_->Opened.size(), 1u) << "the refused address is not opened";
    // This single request belongs to resource 102; neither visit to 104 asked for a document.
    EXPECT_EQ(DocumentRequests(), 1);
    // The member is told why nothing opened.
    EXPECT_EQ(page_->Find(".resource-viewer__failure-label").TextContent(),
              "This link was not opened: only secure web addresses (https) without a user name are "
              "opened.");
}

// A download that brings no document: an error answer, or a body cut short.
struct FailedDownload {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters, digits and underscores only.
    const char* What;
    // Fields in the form that Force takes, without braces. Both cases are limited to one answer,
    // so the second load of the test gets the ordinary document.
    const char* Forced;
};

class ResourceViewerFailedDownloadTest : public ResourceViewerTest,
                                         public testing::WithParamInterface<FailedDownload> {};

TEST_P(ResourceViewerFailedDownloadTest, IsNeitherShownNorCachedAndIsSaidUntilTheNextLoad) {
    Force(GetParam().Forced);
    const auto viewer = Open(102);
    RunUntil([&] { return !viewer->IsLoading(); });
    EXPECT_EQ(Loads(), 0u);
    EXPECT_TRUE(cache_->StoresSoFar().empty());
    // Exactly one message for one failed load; reporting it both where the download fails and
    // where the load ends would give two.
    EXPECT_EQ(js_->CallsTo(ScriptFunctions::ConsoleError).size(), 1u);
    // With nothing recorded as loaded, the same parameters cannot be mistaken for a document that
    // is already on screen, and the retry below does a full load.
    EXPECT_EQ(viewer->LoadedResourceId(), std::nullopt);
    EXPECT_TRUE(viewer->LoadFailed());
    EXPECT_NE(page_->Html().find("resource-viewer__failure"), std::string::npos);

    // The same parameters after a failure start a full new load.
    page_->SetParameters(viewer, [](ResourceViewer&) {});
    RunUntil([&] { return !viewer->IsLoading(); });
    EXPECT_EQ(Loads(), 1u);
    EXPECT_FALSE(viewer->LoadFailed());
    EXPECT_EQ(page_->Html().find("resource-viewer__failure"), std::string::npos);
}

// The error answer has a body that starts like a PDF, so a viewer that looked only at the first
// bytes would show it. The other case breaks off after 600 bytes, where the beginning may be valid
// and only the end is absent.
INSTANTIATE_TEST_SUITE_P(
    Downloads, ResourceViewerFailedDownloadTest,
    testing::Values(FailedDownload{"ErrorAnswer",
                                   R"("status":500,"body":"%PDF-not really","times":1)"},
                    FailedDownload{"CutShort", R"("status":0,"stopAfterBytes":600,"times":1)"}),
    [](const testing::TestParamInfo<FailedDownload>& info) { return info.param.What; });

// A document announced above 200 MB is refused from its headers: it is neither read into memory
// nor shown, and the load ends with the failure notice. The server makes its bytes as they are
// sent, so only what the viewer reads is ever made.
TEST_F(ResourceViewerTest, ADocumentAboveTheSizeLimitIsRefusedAndSaid) {
    Testing::LoopbackServer api;
    api.Server().Get("/api/v1/content/document", [](const httplib::Request&,
                                                    httplib::Response& response) {
        // 201 * 1024 * 1024 is 210,763,776 bytes. That lies above 200 MB whether a megabyte is
        // counted as 1,000,000 bytes or as 1,048,576 (209,715,200 bytes for 200).
        constexpr std::size_t kSize = 201 * 1024 * 1024;
        response.set_content_provider(
            kSize, "application/pdf", [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                // Sends at most 1 MiB per call, or less when less is left. The result of the write
                // is passed on, so the sending stops once the viewer has closed the connection.
                const std::string piece(std::min<std::size_t>(length, 1 << 20), '%');
                return sink.write(piece.data(), piece.size());
            });
    });
    api.Start();
    // After Start, when the address is known, and before Open, because a client takes its base
    // address when it is created.
    clients_->SetBase(api.BaseAddress());
    const auto viewer = Open(102);
    RunUntil([&] { return !viewer->IsLoading(); });
    EXPECT_TRUE(viewer->LoadFailed());
    EXPECT_EQ(Loads(), 0u);
    EXPECT_TRUE(cache_->StoresSoFar().empty());
    EXPECT_NE(page_->Html().find("resource-viewer__failure"), std::string::npos);
}

TEST_F(ResourceViewerTest, ProgressLabelsFollowTheDownload) {
    struct Case {
        std::string Fields;
        bool ExpectPercent;
    };
    const Case cases[] = {{R"("chunkBytes":65536,"chunkDelayMs":25)", true},
                          {R"("withoutLength":true,"chunkBytes":65536,"chunkDelayMs":25)", false}};
    // At 64 KiB a piece, 2 MiB are 32 pieces; 25 ms apart they take about 800 ms. With a look
    // every 2 ms or so, the test is bound to see labels from the middle of the download.
    for (const auto& c : cases) {
        Force(c.Fields);
        std::set<std::string> labels;
        const auto viewer = Open(9002);  // 2 MiB, made on the fly
        RunUntil([&] {
            // The label is read only while the load runs, since it belongs to the loading overlay.
            // Each look adds to a set, so repeated labels count once.
            if (viewer->IsLoading())
                labels.insert(page_->Find(".resource-viewer__loading-label").TextContent());
            return !viewer->IsLoading();
        });
        // 0% and 100% are left out because they could be shown without any measured progress. Only
        // a value in between shows that the percentage follows the bytes.
        const bool sawPercent = std::any_of(labels.begin(), labels.end(), [](const std::string& l) {
            return l.ends_with("%") && l != "Downloading document… 0%" &&
                   l != "Downloading document… 100%";
        });
        EXPECT_EQ(sawPercent, c.ExpectPercent) << c.Fields;
        // The two labels exclude each other: with a known length the plain one is not seen even
        // briefly, and without a length it is the one that appears. A set holds it at most once,
        // hence 0 or 1.
        EXPECT_EQ(labels.count("Downloading document…"), c.ExpectPercent ? 0u : 1u) << c.Fields;
        EXPECT_EQ(viewer->DownloadProgress(), c.ExpectPercent ? 100 : 0);
        // Takes this viewer off the page before the next case opens its own, so that the label
        // lookup finds the right one.
        page_->Remove(*viewer);
    }
}

TEST_F(ResourceViewerTest, NewerRequestSupersedesARunningDownload) {
    Force(R"("chunkBytes":65536,"chunkDelayMs":30)");
    const auto viewer = Open(9004);
    // Waits until bytes of the first document have come in, so that the change below interrupts a
    // running download and not one that is yet to start.
    RunUntil([&] { return viewer->DownloadProgress() > 0; });
    page_->SetParameters(viewer, [](ResourceViewer& v) {
        v.Id = 102;
        v.ResourceVersionId = std::nullopt;
    });
    RunUntil([&] { return !viewer->IsLoading(); });
    EXPECT_EQ(viewer->LoadedResourceId(), 102);
    ASSERT_EQ(Loads(), 1u);
    // The document for 9004 has 4 MiB, so a size below 100,000 bytes shows that the page was given
    // the bytes of 102.
    EXPECT_LT(js_->CallsTo(ScriptFunctions::LoadDocument)[0].BinaryArgument(0).size(), 100'000u);
    EXPECT_TRUE(js_->CallsTo(ScriptFunctions::ConsoleError).empty());

    // Back to the first document while another load runs: a new load, not a shortcut.
    Force(R"("chunkBytes":512,"chunkDelayMs":300)");  // a download of seconds
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 101; });
    // The requests so far are 9004, 102 and now 101. Waiting for the third makes sure that the
    // load of 101 is under way when the parameters go back to 102.
    RunUntil([&] { return DocumentRequests() == 3; });
    EXPECT_TRUE(viewer->IsLoading());
    // 102 is still the shown document, but the page may be about to be handed 101. Merely moving
    // within it would leave the running load free to replace it, so a new load is started, which
    // also supersedes the old one.
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 102; });
    RunUntil([&] { return !viewer->IsLoading(); });
    EXPECT_EQ(viewer->LoadedResourceId(), 102);
    // Both loads are of 102; 101 was superseded before it reached the page.
    EXPECT_EQ(Loads(), 2u);
}

// The answer of a superseded download that was already on its way writes no progress over the
// newer load's.
TEST_F(ResourceViewerTest, ASupersededDownloadWritesNoProgressOverTheNewerOne) {
    clients_->Gate->Armed = true;
    Force(R"("withoutLength":true,"times":1)");  // the older answer has no length
    const auto viewer = Open(101);
    // The old answer has now arrived in full at the handler, past the point where cancelling could
    // stop it.
    RunUntil([&] { return clients_->Gate->Waiting; });
    Force(R"("chunkBytes":65536,"chunkDelayMs":30,"times":1)");
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 9004; });
    // The newer load must have shown a percentage before the old answer is let go; otherwise there
    // would be nothing for it to overwrite.
    RunUntil([&] { return viewer->DownloadProgress() > 0; });

    clients_->Gate->Release.TrySetResult();
    // The handler has taken up its work again; the idle run after it gives the viewer the chance
    // to react to the late answer before the checks.
    RunUntil([&] { return !clients_->Gate->Waiting; });
    page_->RunUntilIdle();
    // The old answer has no length, so handling it as current would switch the display to progress
    // without a percentage and the label would lose its number.
    EXPECT_FALSE(viewer->ProgressIndeterminate());
    EXPECT_TRUE(page_->Find(".resource-viewer__loading-label").TextContent().ends_with("%"));
    EXPECT_TRUE(js_->CallsTo(ScriptFunctions::ConsoleError).empty());
}

TEST_F(ResourceViewerTest, DisposalDuringADownloadEndsItQuietly) {
    Force(R"("chunkBytes":65536,"chunkDelayMs":30)");
    const auto viewer = Open(9004);
    RunUntil([&] { return viewer->DownloadProgress() > 0; });
    page_->Remove(*viewer);
    // Run for longer than the rest of the download (4 MiB in 64 KiB pieces, 30 ms apart) would
    // take: a load that went on would have shown and cached it by then.
    const auto removed = std::chrono::steady_clock::now();
    // 64 pieces at 30 ms make about 1.9 seconds, so three seconds leave a clear margin and stay
    // well within the 20 seconds that RunUntil allows.
    RunUntil([&] { return std::chrono::steady_clock::now() - removed > std::chrono::seconds(3); });
    page_->RunUntilIdle();
    EXPECT_EQ(Loads(), 0u);
    EXPECT_TRUE(cache_->StoresSoFar().empty());
    EXPECT_TRUE(js_->CallsTo(ScriptFunctions::ConsoleError).empty());
    EXPECT_TRUE(page_->Errors().empty());
}

// --- Layout and viewer controls (no document: the viewer waits for an open resource) ---

class ResourceViewerControlsTest : public ResourceViewerTest {
protected:
    // Without an id there is no document to wait for, so running until idle is enough. It also
    // lets the work after the first render finish, including the registration that Callback and
    // Report depend on.
    std::shared_ptr<ResourceViewer> OpenEmpty() {
        auto viewer = Open(std::nullopt, std::nullopt);
        page_->RunUntilIdle();
        return viewer;
    }
    // The reference that the viewer gave the page when it registered. It throws when there was no
    // registration, so the viewer has to be open first.
    std::uint64_t Callback() const {
        return js_->CallsTo(ScriptFunctions::RegisterDocumentViewer).at(0).CallbackArgument(0);
    }
    // Plays the part of the page calling back into the viewer. The call is run to its end before
    // returning, so its effects can be checked on the next line, and a failing call surfaces here.
    template <class... A>
    void Report(std::string method, const A&... arguments) {
        auto call = js_->InvokeCallbackAsync(Callback(), std::move(method), arguments...);
        page_->Dispatcher().RunUntilComplete(call, std::chrono::seconds(5));
    }
    std::size_t CallCount(std::string_view function) const { return js_->CallsTo(function).size(); }
    // All calls in the order they were made, for checks across different functions; CallsTo gives
    // the calls to one function only.
    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const auto& call : js_->Calls()) names.push_back(call.Identifier);
        return names;
    }
    bool Shown(std::string_view selector) { return page_->TryFind(selector) != nullptr; }
    static Velmora::Components::KeyboardEventArgs Key(std::string key) {
        Velmora::Components::KeyboardEventArgs args;
        args.Key = std::move(key);
        return args;
    }
};

TEST_F(ResourceViewerControlsTest, FirstRenderRegistersAndTheToolbarFollowsThePageReports) {
    const auto viewer = OpenEmpty();
    ASSERT_EQ(CallCount(ScriptFunctions::RegisterDocumentViewer), 1u);
    const auto tools = js_->CallsTo(ScriptFunctions::SetDocumentTool);
    ASSERT_EQ(tools.size(), 1u);
    // The tool is set once at the start, so tests that count tool changes have to allow for this
    // first call.
    EXPECT_EQ(tools[0].Argument<std::string>(0), "text");
    // Loading: the toolbar's loading style, the overlay, the empty surface and the chat bubble.
    EXPECT_TRUE(page_->Find(".resource-viewer__toolbar").HasAttribute("style"));
    EXPECT_TRUE(Shown(".resource-viewer__loading [role=progressbar]"));
    // The viewer renders the surface without content and leaves filling it to the page's script.
    EXPECT_EQ(page_->Find("#velmora-document-surface").InnerHtml(), "");
    EXPECT_TRUE(Shown("[data-scope=resource-viewer] .chat-bubble-stand-in"));
    for (const char* hidden : {".resource-viewer__outline", ".resource-viewer__page-input",
                               ".resource-viewer__match-next"})
        EXPECT_FALSE(Shown(hidden)) << hidden;

    // Every control and the progress bar carry a name a screen reader can say.
    EXPECT_EQ(page_->Find(".resource-viewer__progress").GetAttribute("aria-label"),
              page_->Find(".resource-viewer__loading-label").TextContent());
    EXPECT_EQ(page_->Find("#velmora-document-zoom").GetAttribute("aria-label"), "Zoom");
    EXPECT_EQ(page_->Find(".resource-viewer__tool-select").GetAttribute("aria-label"), "Tool");

    Report("OnPageInfoChanged", 5, 12);
    EXPECT_EQ(page_->Find(".resource-viewer__page-label").TextContent(), "Page 5 of 12");
    EXPECT_EQ(page_->Find(".resource-viewer__page-input").Value(), "5");
    EXPECT_EQ(page_->Find(".resource-viewer__page-input").GetAttribute("aria-label"), "Page");
    EXPECT_EQ(viewer->DataTransfer->OpenResourcePageNumber, 5);
    // Moves the test clock by the delay after which a page number is saved, so no real waiting is
    // involved.
    page_->AdvanceTime(ResourceViewer::PageSaveDelay);
    EXPECT_FALSE(storage_->Items().empty()) << "the open resource's page is saved";

    Report("OnOutlineLoaded", true);
    EXPECT_TRUE(Shown(".resource-viewer__outline"));
    Report("OnOutlineLoaded", false);
    EXPECT_FALSE(Shown(".resource-viewer__outline"));
}

TEST_F(ResourceViewerControlsTest, PageBoxIsClampedOnConfirmAndOnLeaving) {
    const auto viewer = OpenEmpty();
    // Gives the box its upper limit of 12 pages, and a current page that differs from each of the
    // expected results.
    Report("OnPageInfoChanged", 3, 12);
    struct Case {
        std::string Typed;
        bool Confirm;  // the confirm key, else leaving the box
        int Expected;
    };
    // Below the first page gives 1 (0 and -4), beyond the last gives 12 (40), and 7 stays 7.
    // Confirming and leaving take turns, so both ways are checked with a value that needs
    // correcting or not.
    const Case cases[] = {{"0", true, 1}, {"-4", false, 1}, {"40", true, 12}, {"7", false, 7}};
    for (const auto& c : cases) {
        // Looked up again in each round, because the previous round has rendered the page anew.
        auto& box = page_->Find(".resource-viewer__page-input");
        page_->Input(box, c.Typed);
        if (c.Confirm)
            page_->KeyDown(box, Key("Enter"));
        else
            page_->Blur(box);
        page_->RunUntilIdle();
        const auto calls = js_->CallsTo(ScriptFunctions::GoToDocumentPage);
        ASSERT_FALSE(calls.empty()) << c.Typed;
        EXPECT_EQ(calls.back().Argument<int>(0), c.Expected) << c.Typed;
        // The box shows the corrected number at once, without a report from the page: after 40 it
        // reads 12.
        EXPECT_EQ(page_->Find(".resource-viewer__page-input").Value(), std::to_string(c.Expected));
    }
    const auto before = CallCount(ScriptFunctions::GoToDocumentPage);
    page_->KeyDown(page_->Find(".resource-viewer__page-input"), Key("a"));
    page_->RunUntilIdle();
    EXPECT_EQ(CallCount(ScriptFunctions::GoToDocumentPage), before) << "only the confirm key";
}

TEST_F(ResourceViewerControlsTest, SearchRunsOnConfirmAndBlankTextClearsIt) {
    const auto viewer = OpenEmpty();
    auto& box = page_->Find("#velmora-document-search");
    // Two spaces count as blank, so the search button clears and does not search for them.
    page_->Input(box, "  ");
    page_->Click(page_->Find(".resource-viewer__search-button"));
    page_->RunUntilIdle();
    EXPECT_EQ(CallCount(ScriptFunctions::ClearDocumentSearch), 1u);
    EXPECT_EQ(CallCount(ScriptFunctions::SearchDocument), 0u);
    EXPECT_FALSE(Shown(".resource-viewer__match-next"));

    page_->Input(page_->Find("#velmora-document-search"), std::string(" creatinine clearance "));
    page_->KeyDown(page_->Find("#velmora-document-search"), Key("Enter"));
    page_->RunUntilIdle();
    const auto searches = js_->CallsTo(ScriptFunctions::SearchDocument);
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(searches[0].Argument<std::string>(0), " creatinine clearance ") << "not trimmed";
    EXPECT_TRUE(viewer->SearchActive());
    // The buttons for moving between matches are present only while a search is active, so this
    // lookup also depends on the confirmed search above.
    page_->Click(page_->Find(".resource-viewer__match-next"));
    page_->Click(page_->Find(".resource-viewer__match-previous"));
    page_->RunUntilIdle();
    EXPECT_EQ(CallCount(ScriptFunctions::NextDocumentMatch), 1u);
    EXPECT_EQ(CallCount(ScriptFunctions::PreviousDocumentMatch), 1u);

    // Leaving a box with text makes no call; leaving a blank box clears.
    page_->Blur(page_->Find("#velmora-document-search"));
    page_->RunUntilIdle();
    // Still the one call from the beginning: leaving a box that holds text is neither a search nor
    // a clearing.
    EXPECT_EQ(CallCount(ScriptFunctions::ClearDocumentSearch), 1u);
    page_->Input(page_->Find("#velmora-document-search"), std::string(""));
    page_->Blur(page_->Find("#velmora-document-search"));
    page_->RunUntilIdle();
    EXPECT_EQ(CallCount(ScriptFunctions::ClearDocumentSearch), 2u);
    EXPECT_FALSE(Shown(".resource-viewer__match-next"));
}

TEST_F(ResourceViewerControlsTest, EachControlMakesOnePageCall) {
    const auto viewer = OpenEmpty();
    Report("OnPageInfoChanged", 1, 5);
    struct Case {
        const char* Selector;
        std::string_view Function;
    };
    const Case clicks[] = {
        {".resource-viewer__page-step[title='Previous page']",
         ScriptFunctions::PreviousDocumentPage},
        {".resource-viewer__page-step[title='Next page']", ScriptFunctions::NextDocumentPage},
        {".resource-viewer__zoom[title='Zoom in']", ScriptFunctions::DocumentZoomIn},
        {".resource-viewer__zoom[title='Zoom out']", ScriptFunctions::DocumentZoomOut},
        {"#velmora-document-fullscreen", ScriptFunctions::ToggleDocumentFullscreen},
    };
    for (const auto& c : clicks) {
        page_->Click(page_->Find(c.Selector));
        page_->RunUntilIdle();
        // Each function is used by one control only, so a count of one after the click also rules
        // out that an earlier control called it.
        EXPECT_EQ(CallCount(c.Function), 1u) << c.Selector;
    }

    // Selector changes; an empty value falls back to the default zoom and the default tool.
    page_->Change(page_->Find("#velmora-document-zoom"), std::string(""));
    page_->Change(page_->Find("#velmora-document-zoom"), std::string("1.5"));
    page_->Change(page_->Find(".resource-viewer__tool-select"), std::string("hand"));
    page_->RunUntilIdle();
    EXPECT_EQ(viewer->CurrentTool(), "hand");
    page_->Change(page_->Find(".resource-viewer__tool-select"), std::string(""));
    page_->RunUntilIdle();
    const auto zooms = js_->CallsTo(ScriptFunctions::SetDocumentZoom);
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_EQ(zooms[0].Argument<std::string>(0), "auto");
    EXPECT_EQ(zooms[1].Argument<std::string>(0), "1.5");
    const auto tools = js_->CallsTo(ScriptFunctions::SetDocumentTool);
    // The first of the three was made when the viewer opened. The entries at 1 and 2 are therefore
    // the two changes made here: "hand", and the empty value turned into "text".
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[1].Argument<std::string>(0), "hand");
    EXPECT_EQ(tools[2].Argument<std::string>(0), "text");
    EXPECT_EQ(viewer->CurrentTool(), "text");
}

TEST_F(ResourceViewerControlsTest, OutlineIsLoadedOnceAfterALoadThatCompleted) {
    const auto viewer = OpenEmpty();
    // The outline button exists only after the page has reported an outline, so this has to come
    // before the first click.
    Report("OnOutlineLoaded", true);
    int loads = 0;
    js_->Setup(std::string(ScriptFunctions::LoadDocumentOutline))
        .Responds([&](const FakeJSRuntime::Call&) -> boost::json::value {
            // Fails on the first call and succeeds afterwards.
            if (loads++ == 0) throw std::runtime_error("no document");
            return nullptr;
        });
    page_->Click(page_->Find(".resource-viewer__outline"));
    page_->RunUntilIdle();
    EXPECT_EQ(page_->Errors().size(), 1u) << "a failed load reaches the error handling";
    // With the failed one, that makes three clicks. Each toggles the panel, but only the first two
    // load: the second succeeds, and the third finds the outline already loaded.
    for (int i = 0; i < 2; ++i) {
        page_->Click(page_->Find(".resource-viewer__outline"));
        page_->RunUntilIdle();
    }
    EXPECT_EQ(CallCount(ScriptFunctions::ToggleDocumentOutline), 3u);
    EXPECT_EQ(CallCount(ScriptFunctions::LoadDocumentOutline), 2u) << "tried again after failing";
    std::vector<std::string> outlineCalls;
    for (const auto& name : CallNames())
        if (name == ScriptFunctions::ToggleDocumentOutline ||
            name == ScriptFunctions::LoadDocumentOutline)
            outlineCalls.push_back(name);
    // The expected order is toggle, load, toggle, load, toggle, which puts a toggle at index 2. If
    // loading came first, a load would be there.
    EXPECT_EQ(outlineCalls[2], ScriptFunctions::ToggleDocumentOutline) << "the toggle comes first";
}

// Paging writes the preferences (two fsyncs on the UI thread each) once the reports pause, not
// on every page; a page not yet written is written when another document loads or the viewer
// goes, so none is lost.
TEST_F(ResourceViewerControlsTest, ThePageIsSavedOnceThePagesSettleAndBeforeItCouldBeLost) {
    const auto viewer = OpenEmpty();
    // Reads the page number out of the saved state. It gives no value both when no state has been
    // saved and when the saved state has no open page.
    const auto savedPage = [this] {
        const auto items = storage_->Items();
        const auto state = items.find(std::string(UI::Shared::Services::UiStorageKeys::UiState));
        if (state == items.end()) return std::optional<int>();
        const auto json = boost::json::parse(state->second);
        const auto& page = json.at("OpenResourcePageNumber");
        return page.is_null() ? std::optional<int>() : std::optional<int>(page.to_number<int>());
    };
    // Opening the viewer may already have written something, so the checks below compare with this
    // count and not with zero.
    const int before = storage_->Writes;
    // The reports come a quarter of the delay apart and last one and a half delays together. A
    // timer that ran on from the first report would write in the middle, so each new report has to
    // restart the wait.
    for (int shown = 1; shown <= 6; ++shown) {
        Report("OnPageInfoChanged", shown, 12);
        page_->AdvanceTime(ResourceViewer::PageSaveDelay / 4);
    }
    EXPECT_EQ(storage_->Writes, before) << "nothing written while the member pages";
    page_->AdvanceTime(ResourceViewer::PageSaveDelay);
    EXPECT_EQ(storage_->Writes, before + 1);
    EXPECT_EQ(savedPage(), 6);

    Report("OnPageInfoChanged", 7, 12);
    // The clock is not moved here: the change of document itself must write page 7, before the
    // state goes on to describe another resource.
    page_->SetParameters(viewer, [](ResourceViewer& v) { v.Id = 102; });
    EXPECT_EQ(savedPage(), 7) << "written before another document loads";

    Report("OnPageInfoChanged", 8, 12);
    const int beforeRemoval = storage_->Writes;
    page_->Remove(*viewer);
    page_->RunUntilIdle();
    EXPECT_EQ(storage_->Writes, beforeRemoval + 1);
    EXPECT_EQ(savedPage(), 8) << "written when the viewer goes";
    // The wait started by page 8 would end now. The count staying the same shows that removal
    // wrote the page in place of the pending save and not in addition to it.
    page_->AdvanceTime(ResourceViewer::PageSaveDelay);
    EXPECT_EQ(storage_->Writes, beforeRemoval + 1);
}

TEST_F(ResourceViewerControlsTest, DisposalReleasesTheCallbackReference) {
    const auto viewer = OpenEmpty();
    // Fetched before the viewer goes, as the test needs the old reference to imitate a page that
    // still calls it.
    const auto callback = Callback();
    page_->Remove(*viewer);
    page_->RunUntilIdle();
    EXPECT_TRUE(js_->IsCallbackReleased(callback));
    // A page script may still report after the viewer has gone. Such a call must end in an error
    // for the caller and not run on a disposed component.
    auto late = js_->InvokeCallbackAsync(callback, "OnPageInfoChanged", 2, 3);
    EXPECT_THROW(page_->Dispatcher().RunUntilComplete(late, std::chrono::seconds(5)),
                 std::exception);
}

TEST(ResourceViewerSearchPhrase, CleansAndCapsThePhrase) {
    // Builds a text of one long word broken by a single space, so the length of the result tells
    // where the cut was made.
    auto textWithSpaceAt = [](std::size_t length, std::size_t space) {
        std::string text(length, 'a');
        text[space] = ' ';
        return text;
    };
    // A phrase of 300 characters is over the cap of 240 and is cut at a space when there is a
    // suitable one, here at 200. A space at 17 is still used, but one at 16 would leave too
    // little, so the cut is made at 240 in the middle of the word.
    EXPECT_EQ(ResourceViewer::CleanSearchPhrase(textWithSpaceAt(300, 200))->size(), 200u);
    EXPECT_EQ(ResourceViewer::CleanSearchPhrase(textWithSpaceAt(300, 16))->size(), 240u);
    EXPECT_EQ(ResourceViewer::CleanSearchPhrase(textWithSpaceAt(300, 17))->size(), 17u);
    // Only the first line counts, and the curly quotes, brackets and blanks around it are taken
    // off together.
    EXPECT_EQ(ResourceViewer::CleanSearchPhrase("  “(Quoted text)”  \nnext line"), "Quoted text");
    // An ellipsis marks left-out text, so what follows it would not be found next to the first
    // part in the document.
    EXPECT_EQ(ResourceViewer::CleanSearchPhrase("first part… second"), "first part");
    // When cleaning leaves nothing, the result is no phrase at all and not an empty one, the same
    // as when none was given.
    EXPECT_EQ(ResourceViewer::CleanSearchPhrase(" \"\" "), std::nullopt);
    EXPECT_EQ(ResourceViewer::CleanSearchPhrase(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace Velmora::UI::Library
