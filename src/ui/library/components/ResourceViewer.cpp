/*
 * Shows one library document in the page's script viewer, with a toolbar, progress and notices
 * around it. New parameters either move within the loaded document or start a load, which finds
 * the resource, takes the bytes from the offline cache or downloads them, and hands them to the
 * script. Starting a load cancels the one before; a cancelled load must leave the shared flags
 * alone, hence the token checks after awaits. The script reports outline and page numbers through
 * callbacks registered after the first render, and reported pages are saved after a pause. An
 * external address is set aside during the load and opened after a render.
 */
#include "ui/library/components/ResourceViewer.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "components/RenderTreeBuilder.h"
#include "components/interop/JSBinaryData.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/HttpRequestMessage.h"
#include "runtime/http/HttpResponseMessage.h"
#include "runtime/http/LimitedContentStream.h"
#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/tasks/ThreadPool.h"
#include "runtime/text/TextTrim.h"
#include "runtime/text/UriEscape.h"
#include "shared/models/resources/ExternalUrlResponse.h"
#include "ui/chat/ChatBubble.h"
#include "ui/library/services/PhraseCut.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/services/ExternalAddress.h"
#include "web/Names.h"

namespace Velmora::UI::Library {

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

using Velmora::Components::ChangeEventArgs;
using Velmora::Components::EventFlags;
using Velmora::Components::FocusEventArgs;
using Velmora::Components::KeyboardEventArgs;
using Velmora::Components::RenderTreeBuilder;
namespace Functions = Names::ScriptFunctions;
using Velmora::Shared::Models::Resources::ExternalUrlResponse;
using Velmora::Shared::Services::IPdfCacheService;

// A control character that ordinary text does not contain, so neighbouring fields cannot run
// together: page 1 with search "2" and page 12 without a search give different keys.
constexpr char kParameterKeySeparator = '\x1f';
constexpr std::string_view kViewerPagePrefix = "page=";
constexpr std::string_view kViewerSearchPrefix = "&search=";
constexpr std::string_view kOpeningLabel = "Opening document…";
constexpr std::string_view kUnknownSizeLabel = "Downloading document…";
constexpr std::string_view kProgressLabelPrefix = "Downloading document… ";
constexpr std::string_view kProgressLabelSuffix = "%";
// Shown when a load ends without a document (a failed or cut-short download, a page failure);
// opening the document again starts a full new load.
constexpr std::string_view kFailedLabel =
    "The document could not be opened. Open it again to retry.";
// A quote ends at a line break or an ellipsis; what follows belongs to another passage.
constexpr std::string_view kPhraseEnds[] = {"\r", "\n", "…", "..."};
// Quotation marks and brackets around a quote (14 characters).
constexpr std::string_view kPhraseTrimCharacters = "\"'“”‘’«»()[]{}";
constexpr std::size_t kMinPhraseSpaceIndex = 16;

// Writes to the process's standard output and needs no await, so it can be used inside catch
// handlers, where co_await is not allowed. ConsoleLogAsync writes to the page's console instead.
void DeviceLog(const std::string& line) {
    std::cout << "[resource viewer] " << line << std::endl;
}

// A missing number becomes an empty string, which keeps it apart from 0 in keys and log lines.
std::string Text(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string();
}

// Every failure is only reported: the shown document does not depend on the cache.
Runtime::Task<> CacheInBackgroundAsync(std::shared_ptr<IPdfCacheService> cache,
                                       std::shared_ptr<const std::vector<std::uint8_t>> document,
                                       int versionId, int resourceId, int versionNumber,
                                       std::string title) {
    try {
        auto store = cache->CachePdfAsync(versionId, resourceId, versionNumber, document, title);
        // Nothing after this touches the component, so the continuation need not return to the
        // caller's context.
        co_await store.ConfigureAwait(false);
        DeviceLog("Cached version " + std::to_string(versionId) + ", number " +
                  std::to_string(versionNumber));
    } catch (const std::exception& e) {
        DeviceLog(std::string("Caching failed: ") + e.what());
    }
}

}  // namespace

// Joins the five parameters into one comparable string. Resource 7 at page 3 with search "cell"
// and neither origin nor version gives 7, 3, cell and two empty parts, with a separator before
// each part but the first. A new parameter that should move or reload the viewer has to be added
// here.
std::string ResourceViewer::ParameterKey() const {
    std::string key = Text(Id);
    for (const std::string& part :
         {Text(Page), Search.value_or(""), Origin.value_or(""), Text(ResourceVersionId)}) {
        key += kParameterKeySeparator;
        key += part;
    }
    return key;
}

Runtime::Task<> ResourceViewer::OnParametersSetAsync() {
    DataTransfer->NotifyResourceChanged();
    // Without an id of its own the viewer takes the resource, page and phrase that were left in
    // the shared transfer state. All three are taken together, so a page never gets combined with
    // another resource's id.
    if (!Id) {
        Id = DataTransfer->OpenResourceId;
        Page = DataTransfer->OpenResourcePageNumber;
        Search = DataTransfer->OpenResourceSearchPhrase;
    }
    const std::string key = ParameterKey();
    // The count tells a followed address from a plain render: clicking the same citation twice
    // gives the same key but a different count.
    const std::uint64_t location = Navigation->LocationCount();
    // The document in the viewer is asked for again: move within it. Only when no load runs: a
    // running load is for another document, and this request supersedes it. Only a followed
    // address (a citation clicked, the same one again too) or other parameters move it: a
    // render above the viewer (a window focus, a change of language) brings the same parameters
    // again, and the viewer stays where the member moved it, with the member's own search.
    if (loadedResourceId_ == Id && !loadRunning_) {
        // The key and the count must both be unchanged to stay put. Both are recorded before the
        // await below, so a render arriving while the script call runs does not send the same move
        // again.
        if (key == appliedParameterKey_ && location == appliedLocation_) co_return;
        appliedParameterKey_ = key;
        appliedLocation_ = location;
        if (loadFailed_ || addressRefused_) {
            // The notice was about another document that did not open.
            loadFailed_ = false;
            addressRefused_ = false;
            StateHasChanged();
        }
        // GetViewerParams also puts the phrase of the new parameters into the search box, so the
        // toolbar and the script show the same search.
        auto navigation =
            JS->InvokeVoidAsync(Names::ScriptFunctions::NavigateDocument, GetViewerParams());
        co_await navigation;
        co_return;
    }
    // The same parameters again while their load runs: let it finish. Restarting here would cancel
    // a download on each render of the parent. This compares with the key of the running load and
    // ignores the location count.
    if (loadRunning_ && key == lastParameterKey_) co_return;

    // Another document: the page shown of this one is saved before anything else changes.
    SavePendingPage();
    lastParameterKey_ = key;
    appliedParameterKey_ = key;
    appliedLocation_ = location;
    // From here on the flags describe the new load. The old one is cancelled below and, on finding
    // its token cancelled, returns without resetting them.
    loadRunning_ = true;
    isLoading_ = true;
    loadFailed_ = false;
    addressRefused_ = false;
    downloadProgress_ = 0;
    progressIndeterminate_ = false;
    // Stage 0 is the lookup and download, stage 1 the handing over to the page; LoadingLabel picks
    // its text by it.
    loadingStage_ = 0;
    if (loadCancellation_) loadCancellation_->Cancel();
    // Each load gets a fresh source, because a cancelled one stays cancelled. The token is taken
    // out here and passed by value, so the load keeps its own even after the member holds a newer
    // source.
    loadCancellation_.emplace();
    const Runtime::CancellationToken token = loadCancellation_->Token();
    StateHasChanged();
    auto load = LoadAsync(token, ResourceVersionId);
    co_await load;
}

// `requestedVersionId` is the version these parameters asked for: what the load records stays
// its own when newer parameters arrive meanwhile.
Runtime::Task<> ResourceViewer::LoadAsync(Runtime::CancellationToken token,
                                          std::optional<int> requestedVersionId) {
    std::string failure;
    bool cacheAfterShowing = false;
    try {
        auto lookup = FindResourceAsync(token);
        const std::optional<ResourceDTO> resource = co_await lookup;
        // FindResourceAsync clears the flag when it has dealt with an external address, whether
        // accepted or refused. A newer load cannot be mistaken for this, since a superseded lookup
        // throws before it gets here.
        if (!loadRunning_) co_return;  // ended at an external address

        // The version asked for wins over the resource's current one. If neither is known, the
        // cache is not consulted and the document is downloaded without being stored.
        std::optional<int> versionId = requestedVersionId;
        if (!versionId && resource) versionId = resource->CurrentResourceVersionId;
        auto log =
            ConsoleLogAsync("Opening resource " + Text(Id) + ", current version " +
                            Text(resource ? resource->CurrentResourceVersionId : std::nullopt) +
                            ", version " + Text(versionId));
        co_await log;

        std::shared_ptr<const Bytes> document;
        if (versionId) {
            auto read = PdfCache->GetCachedPdfAsync(*versionId);
            std::optional<Bytes> cached = co_await std::move(read);
            if (cached) {
                document = std::make_shared<const Bytes>(std::move(*cached));
                auto hit = ConsoleLogAsync("Offline copy of version " + Text(versionId));
                co_await hit;
            }
        }
        if (!document) {
            auto downloading = ConsoleLogAsync("Downloading version " + Text(versionId));
            co_await downloading;
            auto download = DownloadWithProgressAsync(DocumentAddress(), token);
            document = std::make_shared<const Bytes>(co_await download);
            // Storing needs the resource for its title and version number and the version as the
            // key. A version asked for by the parameters of a resource that is not in the list is
            // therefore shown but not stored.
            if (resource && versionId) {
                auto caching = ConsoleLogAsync("Caching version " + Text(versionId));
                co_await caching;
                cacheAfterShowing = true;
            } else {
                auto skipped =
                    ConsoleLogAsync(std::string("Not caching: resource matched ") +
                                    (resource ? "true" : "false") + ", version " + Text(versionId));
                co_await skipped;
            }
        }
        // The encrypted copy is made once the page has taken the bytes: the web view's transfer
        // buffers are gone by then, which keeps the peak memory of a download near twice the
        // document. A download is stored also when showing it failed or was superseded.
        const auto cacheDownload = [&] {
            // The flag guards the two dereferences: it is set only where both resource and
            // versionId hold a value. Clearing it afterwards makes a second call do nothing.
            if (cacheAfterShowing)
                StartBackgroundCaching(*resource, document, *versionId, requestedVersionId);
            cacheAfterShowing = false;
        };
        // Superseded after the download had finished: the bytes are still stored, but the page is
        // left to the newer load.
        if (token.IsCancellationRequested()) {
            cacheDownload();
            co_return;
        }

        // The page gives no progress while it takes the document, so the bar turns indeterminate
        // and the label changes to the opening text.
        loadingStage_ = 1;
        progressIndeterminate_ = true;
        StateHasChanged();
        auto show = JS->InvokeVoidAsync(
            Names::ScriptFunctions::LoadDocument,
            Velmora::Components::JSBinaryData(document, "application/pdf"), GetViewerParams());
        // The failure is held back so that the download is stored first; it is then rethrown into
        // the handler below, which turns it into a failed load.
        std::exception_ptr showFailure;
        try {
            co_await show;
        } catch (...) {
            showFailure = std::current_exception();
        }
        cacheDownload();
        if (showFailure) std::rethrow_exception(showFailure);
        // The newer load sets the loaded id and ends the loading state itself; writing them here
        // would hide its overlay too early.
        if (token.IsCancellationRequested()) co_return;
        // Set only once the page has accepted the document. Until then the same id must start a
        // load, because OnParametersSetAsync takes an equal id as permission to navigate within
        // the viewer.
        loadedResourceId_ = Id;
        isLoading_ = false;
        loadRunning_ = false;
        StateHasChanged();
        co_return;
    } catch (const std::exception& e) {
        // Only this load's own cancellation means a newer load owns the component; any other
        // (the client's time-out) is a failed load.
        if (token.IsCancellationRequested()) co_return;
        // A handler cannot contain co_await, so the message is kept and sent to the page's console
        // after the block.
        failure = e.what();
    }
    // The state is settled before the report is awaited. loadedResourceId_ keeps its old value, so
    // asking for the failed document again starts a full load, while returning to the one loaded
    // before merely navigates and removes the notice.
    isLoading_ = false;
    loadRunning_ = false;
    loadFailed_ = true;
    auto report = JS->InvokeVoidAsync(Names::ScriptFunctions::ConsoleError,
                                      "The document could not be opened: " + failure);
    try {
        co_await report;
    } catch (const std::exception&) {
        // The page may be gone; the failure is already shown by the ended load.
    }
    StateHasChanged();
}

// Returns a copy, so the result stays valid when the shared list is replaced during a later await.
// A missing list, a missing id and an unknown id all give no value.
std::optional<ResourceViewer::ResourceDTO> ResourceViewer::MatchIn(
    const std::shared_ptr<std::vector<ResourceDTO>>& list) const {
    if (!list || !Id) return std::nullopt;
    const auto it = std::find_if(list->begin(), list->end(),
                                 [this](const ResourceDTO& r) { return r.ResourceId == *Id; });
    if (it == list->end()) return std::nullopt;
    return *it;
}

// Looks for the resource in up to three places: the shared list, refreshed first if it is due; a
// newly fetched list; and the server's external address for the id. Failed requests are logged and
// the next place is tried, whereas cancellation is rethrown so that a superseded load sends no
// further requests. Finding nothing is not an error: the caller can still download by id.
Runtime::Task<std::optional<ResourceViewer::ResourceDTO>> ResourceViewer::FindResourceAsync(
    Runtime::CancellationToken token) {
    std::optional<ResourceDTO> resource;
    bool listFetched = false;
    if (DataTransfer->ShouldRefreshResources()) {
        try {
            auto fetch = FetchResourcesAsync(token);
            auto list = co_await fetch;
            // An answer without a list leaves listFetched false, so the shared list is kept and
            // the second attempt below still runs.
            if (list) {
                resource = MatchIn(list);
                DataTransfer->Resources = list;
                DataTransfer->ResourcesLastFetched = Runtime::DateTime::UtcNow();
                listFetched = true;
            }
        } catch (const std::exception& e) {
            if (token.IsCancellationRequested()) throw;
            DeviceLog(std::string("The resource list could not be fetched: ") + e.what());
            // The refresh failed, but the older list may still know the resource.
            resource = MatchIn(DataTransfer->Resources);
        }
    } else {
        resource = MatchIn(DataTransfer->Resources);
    }

    // The resource may have been added after the shared list was fetched, so one more fetch is
    // worth it. If this load has just fetched the list, asking again would bring the same answer.
    if (!resource && !listFetched) {
        try {
            auto fetch = FetchResourcesAsync(token);
            auto list = co_await fetch;
            if (list) {
                DataTransfer->Resources = list;
                DataTransfer->ResourcesLastFetched = Runtime::DateTime::UtcNow();
                resource = MatchIn(list);
            }
        } catch (const std::exception& e) {
            if (token.IsCancellationRequested()) throw;
            DeviceLog(std::string("The resource list could not be fetched again: ") + e.what());
        }
    }

    std::optional<std::string> external;
    // A listed resource carries its own external address; the extra request is made just for an id
    // that no list contained.
    if (!resource && Id) {
        try {
            auto fetch = FetchExternalUrlAsync(*Id, token);
            external = co_await fetch;
        } catch (const std::exception& e) {
            if (token.IsCancellationRequested()) throw;
            DeviceLog("The external address of resource " + std::to_string(*Id) +
                      " could not be fetched: " + e.what());
        }
    } else if (resource && resource->ExternalUrl && !resource->ExternalUrl->empty()) {
        external = resource->ExternalUrl;
    }
    // The last check before shared state changes. No await follows in this method, so a newer load
    // cannot start between this line and the flags set below.
    token.ThrowIfCancellationRequested();
    if (external && !external->empty()) {
        // Only a secure web address leaves the application; anything else ends the load.
        if (UI::Shared::Services::ExternalAddress::IsOpenable(*external)) {
            // Kept for OnAfterRenderAsync, which opens it and then leaves the viewer.
            externalUrl_ = external;
        } else {
            DeviceLog("Refused the external address of resource " + Text(Id));
            addressRefused_ = true;
        }
        // Both outcomes end the load without a document. LoadAsync recognizes this by the cleared
        // running flag.
        isLoading_ = false;
        loadRunning_ = false;
    }
    co_return resource;
}

// Gives null when the answer holds no list, which callers treat as not fetched; an empty list is a
// valid answer and replaces the shared one. Failures of the request reach the caller as
// exceptions.
Runtime::Task<std::shared_ptr<std::vector<ResourceViewer::ResourceDTO>>>
ResourceViewer::FetchResourcesAsync(Runtime::CancellationToken token) {
    auto request = Runtime::HttpJson::GetFromJsonAsync<std::optional<std::vector<ResourceDTO>>>(
        HttpClients->CreateClient(AuthenticatedClientName), ApiUrlBuilder->ContentGetAllResources(),
        Runtime::JsonOptions::Web(), token);
    auto list = co_await request;
    if (!list) co_return nullptr;
    co_return std::make_shared<std::vector<ResourceDTO>>(std::move(*list));
}

Runtime::Task<std::optional<std::string>> ResourceViewer::FetchExternalUrlAsync(
    int id, Runtime::CancellationToken token) {
    auto request = Runtime::HttpJson::GetFromJsonAsync<std::optional<ExternalUrlResponse>>(
        HttpClients->CreateClient(AuthenticatedClientName),
        ApiUrlBuilder->ContentGetResourceExternalUrl(id), Runtime::JsonOptions::Web(), token);
    auto answer = co_await request;
    // An empty answer and an answer without an address both mean that there is no external
    // address.
    co_return answer ? answer->ExternalUrl : std::nullopt;
}

// Builds the query for the document request. Id 7 with nothing else set ends in
// "?Id=7&Page=1&Origin="; with version 12, "&ResourceVersionId=12" follows. Origin is free text
// and must be escaped, or an ampersand in it would start another parameter; the other values are
// numbers.
std::string ResourceViewer::DocumentAddress() const {
    std::string address = ApiUrlBuilder->ContentGetContent() + "?Id=" + Text(Id) +
                          "&Page=" + std::to_string(Page.value_or(1)) +
                          "&Origin=" + Runtime::UriEscape::EscapeDataString(Origin.value_or(""));
    if (ResourceVersionId) address += "&ResourceVersionId=" + std::to_string(*ResourceVersionId);
    return address;
}

// Reads the body in chunks and publishes a whole percentage as it grows. The shared progress
// fields are written only while the token is not cancelled, because a newer load uses the same
// ones. Bytes are returned whole; any failure leaves as an exception and the partial data is
// dropped.
Runtime::Task<ResourceViewer::Bytes> ResourceViewer::DownloadWithProgressAsync(
    std::string url, Runtime::CancellationToken token) {
    auto client = HttpClients->CreateClient(AuthenticatedClientName);
    auto request = std::make_shared<Runtime::HttpRequestMessage>(Runtime::HttpMethod::Get, url);
    // Completing at the headers gives access to the length before the body is read, so the loop
    // below can show progress.
    auto sending =
        client->SendAsync(request, Runtime::HttpCompletionOption::ResponseHeadersRead, token);
    const auto response = co_await sending;
    // An error answer is no document: it is neither shown nor cached.
    if (!response->IsSuccessStatusCode()) {
        throw Runtime::HttpRequestException(
            "The document request answered " +
                std::to_string(static_cast<int>(response->StatusCode())),
            response->StatusCode());
    }
    const auto content = response->Content();
    const std::optional<std::int64_t> size = content ? content->Length() : std::nullopt;
    // A length of zero counts as unknown, which also keeps the division below from dividing by
    // zero.
    const bool sizeKnown = size && *size > 0;
    // A superseded download writes nothing more: the progress shown is the newer load's.
    token.ThrowIfCancellationRequested();
    progressIndeterminate_ = !sizeKnown;
    StateHasChanged();

    Bytes received;
    if (!content) co_return received;
    // At most MaxDocumentBytes, and never more than announced: a larger announcement fails here,
    // before anything is read or reserved.
    auto opening = Runtime::LimitedContentStream::OpenAsync(content, MaxDocumentBytes, token);
    const auto stream = co_await opening;
    // Reserving the announced size avoids repeated growth, which would briefly hold two copies of
    // a large document.
    if (sizeKnown) received.reserve(static_cast<std::size_t>(*size));
    std::vector<std::uint8_t> chunk(ReadChunkBytes);
    // Starts below any real percentage, so that even 0 is reported once.
    int lastPercent = -1;
    for (;;) {
        auto reading = stream->ReadAsync(chunk, token);
        const std::size_t read = co_await reading;
        if (read == 0) break;
        // Only the first part of the buffer is new; the rest may still hold bytes of an earlier,
        // longer read.
        received.insert(received.end(), chunk.begin(), chunk.begin() + static_cast<long>(read));
        if (!sizeKnown) continue;
        // Multiplied in 64 bits before dividing: 300 of 1200 bytes gives 30000 / 1200 = 25, where
        // dividing first would give 0. The upper limit keeps the bar within its track.
        const auto percent = static_cast<int>(
            std::min<std::int64_t>(100, static_cast<std::int64_t>(received.size()) * 100 / *size));
        // Renders when the whole percentage changes, not for each chunk, so a download of known
        // size asks for at most 101 renders here.
        if (percent != lastPercent && !token.IsCancellationRequested()) {
            lastPercent = percent;
            downloadProgress_ = percent;
            StateHasChanged();
        }
    }
    co_return received;
}

// The job holds the cache, not the component: it runs to its end also after the viewer is
// gone. The version the load asked for decides whether it is the current one.
void ResourceViewer::StartBackgroundCaching(const ResourceDTO& resource,
                                            std::shared_ptr<const Bytes> document, int versionId,
                                            std::optional<int> requestedVersionId) {
    // The list's version number belongs to the current version. With current version 15, a request
    // for 12 is stored with number 0, while a request for 15 or for no particular version gets the
    // real number.
    const bool otherVersion =
        requestedVersionId && requestedVersionId != resource.CurrentResourceVersionId;
    const int versionNumber = otherVersion ? 0 : resource.VersionNumber;
    // Everything is captured by value because the resource and the component may be gone when the
    // job runs. The document is shared through its pointer, so its bytes are not copied here.
    Runtime::ThreadPool::Shared().Post([cache = PdfCache.Get(), document, versionId, versionNumber,
                                        resourceId = resource.ResourceId, title = resource.Title] {
        Runtime::FireAndForget(
            CacheInBackgroundAsync(cache, document, versionId, resourceId, versionNumber, title),
            "background caching");
    });
}

// Awaited by LoadAsync at each step, so the page's console shows the lines in the order of the
// steps.
Runtime::Task<> ResourceViewer::ConsoleLogAsync(std::string line) {
    auto call = JS->InvokeVoidAsync(Names::ScriptFunctions::ConsoleLog, line);
    co_await call;
}

// Builds the text the page's viewer reads its start position from: page 3 with the phrase "water
// cycle" gives "page=3&search=water%20cycle". It also changes state: a usable phrase becomes the
// content of the search box and marks the search active. Without one, the member's own search
// stays as it was. Call it only when the result is really sent to the page.
std::string ResourceViewer::GetViewerParams() {
    std::string text = std::string(kViewerPagePrefix) + std::to_string(Page.value_or(1));
    const auto phrase = CleanSearchPhrase(Search);
    if (phrase && !phrase->empty()) {
        text += std::string(kViewerSearchPrefix) + Runtime::UriEscape::EscapeDataString(*phrase);
        searchQuery_ = *phrase;
        searchActive_ = true;
    }
    return text;
}

// Reduces a quoted passage to text that can be searched for. It cuts at the earliest end mark,
// trims, and shortens what is left. For « Energy is conserved »… the ellipsis and all after it go
// first, then the brackets, then the spaces inside them, leaving: Energy is conserved. Nothing
// usable, such as a text that begins with a line break, gives no value.
std::optional<std::string> ResourceViewer::CleanSearchPhrase(
    const std::optional<std::string>& text) {
    if (!text || Runtime::TextTrim::IsNullOrWhiteSpace(*text)) return std::nullopt;
    std::string phrase = *text;
    std::size_t end = phrase.size();
    // A mark that does not occur gives npos, the largest value, so the minimum leaves the end
    // unchanged.
    for (auto mark : kPhraseEnds) end = std::min(end, phrase.find(mark));
    phrase.resize(end);
    // Three passes from the inside out: outer spaces would shield the quotation marks, and
    // removing those can uncover more spaces.
    phrase = Runtime::TextTrim::Trim(
        Runtime::TextTrim::Trim(Runtime::TextTrim::Trim(phrase), kPhraseTrimCharacters));
    if (Runtime::TextTrim::IsNullOrWhiteSpace(phrase)) return std::nullopt;
    return UI::Shared::Services::CutAtWordBoundary(phrase, SearchPhraseMaxUnits,
                                                   kMinPhraseSpaceIndex);
}

std::string ResourceViewer::LoadingLabel() const {
    // Tested first because the opening stage also sets the indeterminate flag; in the other order
    // the label would still speak of downloading.
    if (loadingStage_ == 1) return std::string(kOpeningLabel);
    if (progressIndeterminate_) return std::string(kUnknownSizeLabel);
    return std::string(kProgressLabelPrefix) + std::to_string(static_cast<int>(downloadProgress_)) +
           std::string(kProgressLabelSuffix);
}

void ResourceViewer::Dispose() {
    // Saves a page that is still waiting for its pause, and cancels that pause, before the
    // component goes.
    SavePendingPage();
    if (loadCancellation_) {
        try {
            loadCancellation_->Cancel();
        } catch (const std::exception&) {
            // Only the cancellation's own failure is ignored: the load ends either way.
        }
    }
    loadCancellation_.reset();
    // Later calls of the page's viewer into the component fail on the page's side.
    callbackReference_.Dispose();
}

// --- Script callbacks ---

void ResourceViewer::DescribeInvokables(
    Velmora::Components::InvokableMethods<ResourceViewer>& methods) {
    // The script calls by these name constants, not by the C++ identifiers, so a method can be
    // renamed here without touching the script. A new callback must be added to this list as well
    // as registered in the class.
    methods
        .Add(std::string(Names::CallbackMethods::OnOutlineLoaded), &ResourceViewer::OnOutlineLoaded)
        .Add(std::string(Names::CallbackMethods::OnPageInfoChanged),
             &ResourceViewer::OnPageInfoChanged);
}

Runtime::Task<> ResourceViewer::OnOutlineLoaded(bool hasOutline) {
    // The outline button is drawn only while this is set, so a document reported without an
    // outline loses the button.
    hasOutline_ = hasOutline;
    StateHasChanged();
    co_return;
}

// The page report is the one source of page numbers; it shows what the page reports, unchecked.
Runtime::Task<> ResourceViewer::OnPageInfoChanged(int page, int total) {
    currentPage_ = page;
    pageCount_ = total;
    // The page box follows each report, so scrolling replaces a number that was typed but not
    // confirmed.
    pageInput_ = page;
    // Written to the transfer state at once; only saving that state to storage waits for the
    // pause.
    DataTransfer->OpenResourcePageNumber = page;
    SchedulePageSave();
    StateHasChanged();
    co_return;
}

// Paging writes nothing until the reports pause: each save rewrites the preferences file.
void ResourceViewer::SchedulePageSave() {
    // Marked before the wait starts, so that SavePendingPage still finds the page unsaved when the
    // document changes or the viewer ends during the pause.
    pageSavePending_ = true;
    // Each report ends the wait of the one before. Five quick page turns start five waits, four of
    // which are cancelled, and lead to one save.
    if (pageSavePause_) pageSavePause_->Cancel();
    pageSavePause_.emplace();
    RunDetached([this, token = pageSavePause_->Token()] { return SavePageAfterPauseAsync(token); },
                "saving the shown page");
}

Runtime::Task<> ResourceViewer::SavePageAfterPauseAsync(Runtime::CancellationToken token) {
    try {
        auto pause = Runtime::Delay(PageSaveDelay, token);
        co_await pause;
    } catch (const Runtime::OperationCanceledException&) {
        co_return;  // a later report, the next document or the viewer's end saves it
    }
    // The cancel inside SavePendingPage has no wait left to end here, since this one has just run
    // out.
    SavePendingPage();
}

// Saves the page reported last, if it is not saved yet; the save itself completes on its own.
void ResourceViewer::SavePendingPage() {
    if (pageSavePause_) pageSavePause_->Cancel();
    pageSavePause_.reset();
    // Reads and clears the mark in one step, so a second call without a new report in between,
    // such as disposal after the pause ran out, saves nothing.
    if (!std::exchange(pageSavePending_, false)) return;
    Runtime::FireAndForget(DataTransfer->SaveToStorage(), "saving the shown page");
}

// --- Viewer commands ---
// Each is one call of the page's viewer, which applies the bounds and reports back.

Runtime::Task<> ResourceViewer::ToggleToc() {
    // Opens or closes the panel first, so it reacts at once; the outline itself is requested only
    // the first time.
    auto toggle = JS->InvokeVoidAsync(Functions::ToggleDocumentOutline);
    co_await toggle;
    if (outlineRequested_) co_return;
    auto load = JS->InvokeVoidAsync(Functions::LoadDocumentOutline);
    co_await load;
    // Set after the await, so a call that throws is tried again at the next click.
    outlineRequested_ = true;
}

Runtime::Task<> ResourceViewer::PrevPageAsync() {
    return JS->InvokeVoidAsync(Functions::PreviousDocumentPage);
}

Runtime::Task<> ResourceViewer::NextPageAsync() {
    return JS->InvokeVoidAsync(Functions::NextDocumentPage);
}

// Limits the typed number to the document before sending it and shows the corrected value in the
// box: with 12 pages, 99 becomes 12 and -3 becomes 1. While no total has been reported the count
// is 0, and then only the lower limit applies.
Runtime::Task<> ResourceViewer::GoToPageAsync() {
    if (pageInput_ < 1) pageInput_ = 1;
    if (pageCount_ > 0 && pageInput_ > pageCount_) pageInput_ = pageCount_;
    auto call = JS->InvokeVoidAsync(Functions::GoToDocumentPage, pageInput_);
    co_await call;
}

Runtime::Task<> ResourceViewer::ZoomOut() {
    return JS->InvokeVoidAsync(Functions::DocumentZoomOut);
}

Runtime::Task<> ResourceViewer::ZoomIn() {
    return JS->InvokeVoidAsync(Functions::DocumentZoomIn);
}

Runtime::Task<> ResourceViewer::SetZoom(const ChangeEventArgs& e) {
    std::string value = e.Text();
    // A change event without a value falls back to the default, so the script is not sent an empty
    // zoom.
    if (value.empty()) value = std::string(DefaultZoom);
    auto call = JS->InvokeVoidAsync(Functions::SetDocumentZoom, value);
    co_await call;
}

Runtime::Task<> ResourceViewer::OnToolChanged(const ChangeEventArgs& e) {
    // Remembered as well as sent: the selector marks its option by this field, and the first
    // render passes it to the script.
    currentTool_ = e.Text().empty() ? std::string(DefaultTool) : e.Text();
    auto call = JS->InvokeVoidAsync(Functions::SetDocumentTool, currentTool_);
    co_await call;
}

Runtime::Task<> ResourceViewer::ClearSearchAsync() {
    // Hides the match buttons. The text in the box is left alone; both callers arrive here with a
    // blank one.
    searchActive_ = false;
    auto call = JS->InvokeVoidAsync(Functions::ClearDocumentSearch);
    co_await call;
}

// Searching for a blank text means ending the search, so the button and the confirm key can also
// be used to clear the highlighted matches.
Runtime::Task<> ResourceViewer::PerformSearchAsync() {
    if (Runtime::TextTrim::IsNullOrWhiteSpace(searchQuery_)) {
        auto clear = ClearSearchAsync();
        co_await clear;
        co_return;
    }
    searchActive_ = true;
    auto call = JS->InvokeVoidAsync(Functions::SearchDocument, searchQuery_);
    co_await call;
}

Runtime::Task<> ResourceViewer::OnSearchBlurAsync(const FocusEventArgs&) {
    // Leaving the box with text in it does nothing, so a search starts only by key or button. An
    // emptied box ends the search without a further step.
    if (!Runtime::TextTrim::IsNullOrWhiteSpace(searchQuery_)) co_return;
    auto clear = ClearSearchAsync();
    co_await clear;
}

Runtime::Task<> ResourceViewer::SearchPrevAsync() {
    return JS->InvokeVoidAsync(Functions::PreviousDocumentMatch);
}

Runtime::Task<> ResourceViewer::SearchNextAsync() {
    return JS->InvokeVoidAsync(Functions::NextDocumentMatch);
}

Runtime::Task<> ResourceViewer::ToggleFullscreenAsync() {
    return JS->InvokeVoidAsync(Functions::ToggleDocumentFullscreen);
}

// --- After render ---

Runtime::Task<> ResourceViewer::OnAfterRenderAsync(bool firstRender) {
    if (firstRender) {
        // The order matters: the reference must exist before it is handed to the script, and the
        // viewer is registered before its tool is set. Later renders skip this block.
        callbackReference_ = Velmora::Components::CallbackReference<ResourceViewer>::Create(*this);
        auto registration =
            JS->InvokeVoidAsync(Functions::RegisterDocumentViewer, callbackReference_);
        co_await registration;
        auto tool = JS->InvokeVoidAsync(Functions::SetDocumentTool, currentTool_);
        co_await tool;
    }
    // Runs after each render because an external address turns up during a load, long after the
    // first one.
    auto external = OpenExternalAddressAsync();
    co_await external;
}

// The address is taken before the first await, so each one is opened once however many renders
// follow.
Runtime::Task<> ResourceViewer::OpenExternalAddressAsync() {
    if (!externalUrl_) co_return;
    std::string address = std::move(*externalUrl_);
    // Moving the text out leaves the optional holding an empty string; without the reset the next
    // render would pass the test above and open an empty address.
    externalUrl_.reset();
    auto open = ExternalLinkService->OpenUrlAsync(address);
    co_await open;
    // There is no document to show for such a resource, so the application returns to its start
    // page behind the opened address.
    Navigation->NavigateTo(Names::Routes::Home);
}

// --- Layout ---

namespace {

// The toolbar's fixed texts (not localized, like the loading labels).
constexpr std::string_view kOutlineTitle = "Outline";
constexpr std::string_view kPreviousPageTitle = "Previous page";
constexpr std::string_view kNextPageTitle = "Next page";
constexpr std::string_view kZoomOutTitle = "Zoom out";
constexpr std::string_view kZoomInTitle = "Zoom in";
constexpr std::string_view kSearchPlaceholder = "Search in document";
constexpr std::string_view kSearchButton = "Search";
constexpr std::string_view kPreviousMatchTitle = "Previous match";
constexpr std::string_view kNextMatchTitle = "Next match";
constexpr std::string_view kFullscreenTitle = "Full screen";
// While loading, the controls stay as usable as ever: the pointer only says that work goes on.
constexpr std::string_view kLoadingToolbarStyle = "cursor: progress;";

// Value is what the change event reports and what goes to the script; Label is what the member
// reads.
struct Option {
    std::string_view Value;
    std::string_view Label;
};
// The fourth zoom option is the default zoom value; the first tool option the default tool.
constexpr Option kZoomOptions[] = {{"page-fit", "Fit page"},
                                   {"page-width", "Fit width"},
                                   {"0.75", "75%"},
                                   {"auto", "Automatic"},
                                   {"1", "100%"},
                                   {"1.5", "150%"},
                                   {"2", "200%"}};
constexpr Option kToolOptions[] = {{"text", "Select text"}, {"hand", "Hand"}};
// These checks tie the lists to the constants in the header: reordering the options or changing a
// default on one side alone stops the build.
static_assert(kZoomOptions[3].Value == ResourceViewer::DefaultZoom);
static_assert(kToolOptions[0].Value == ResourceViewer::DefaultTool);
static_assert(kToolOptions[1].Value == ResourceViewer::HandTool);

// Accepts a text only if all of it is a number that fits an int. "12" gives 12, while "", "12a"
// and "99999999999" keep the previous value. "-3" is accepted here and corrected by GoToPageAsync.
int ParsePageBox(const std::string& text, int previous) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end ? value : previous;
}

}  // namespace

void ResourceViewer::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Element("div", {{"class", "resource-viewer"}, {"data-scope", "resource-viewer"}}, [&] {
        BuildHeading(builder);
        builder.Element("div",
                        {{"id", Names::ElementIds::DocumentFrame},
                         {"class", "resource-viewer__frame"},
                         {"style", "position: relative;"}},
                        [&] {
                            BuildToolbar(builder);
                            builder.Element(
                                "div",
                                {{"id", Names::ElementIds::DocumentSurface},
                                 {"class", "resource-viewer__surface"},
                                 {Names::DocumentOutline::LabelAttribute,
                                  (*Loc)["ResourceViewer.OutlineLabel"].Value()}},
                                [&] { builder.On("click", EventFlags::StopPropagation); });
                            // The overlay and the notice come after the surface and exclude each
                            // other: one needs isLoading_, the other needs it cleared.
                            BuildLoadingOverlay(builder);
                            BuildFailureNotice(builder);
                        });
        BuildChatBubble(builder);
    });
}

// The page's heading names the open document for screen readers; the document shows it.
void ResourceViewer::BuildHeading(RenderTreeBuilder& builder) {
    const auto& title = DataTransfer->OpenResourceTitle;
    if (!title || Runtime::TextTrim::IsNullOrWhiteSpace(*title)) return;
    builder.Element("h1", {{"class", "visually-hidden"}}, *title);
}

void ResourceViewer::BuildChatBubble(RenderTreeBuilder& builder) {
    builder.Component<UI::Chat::ChatBubble>();
}

void ResourceViewer::BuildToolbar(RenderTreeBuilder& builder) {
    // Both branches are wrapped in the same type because the conditional needs a common one; the
    // empty value stands for no style.
    const Velmora::Components::AttributeValue style =
        isLoading_ ? Velmora::Components::AttributeValue(kLoadingToolbarStyle)
                   : Velmora::Components::AttributeValue();
    builder.Element(
        "div", {{"class", "resource-viewer__toolbar"}, {"role", "toolbar"}, {"style", style}}, [&] {
            if (hasOutline_) {
                builder.Element("button",
                                {{"type", "button"},
                                 {"class", "resource-viewer__outline"},
                                 {"title", kOutlineTitle}},
                                [&] {
                                    builder.OnClick([this] { return ToggleToc(); });
                                    Icon::Draw(builder, Icons::Outline);
                                });
            }
            // The controls wait for the first page report, since without a total there is nothing
            // sensible to step through or to show in the label.
            if (pageCount_ > 0) BuildPageControls(builder);
            BuildZoomControls(builder);
            BuildToolSelector(builder);
            BuildSearch(builder);
            builder.Element("button",
                            {{"type", "button"},
                             {"id", Names::ElementIds::DocumentFullscreenButton},
                             {"class", "resource-viewer__fullscreen"},
                             {"title", kFullscreenTitle}},
                            [&] {
                                builder.OnClick([this] { return ToggleFullscreenAsync(); });
                                Icon::Draw(builder, Icons::Fullscreen);
                            });
        });
}

void ResourceViewer::BuildPageControls(RenderTreeBuilder& builder) {
    builder.Element("button",
                    {{"type", "button"},
                     {"class", "resource-viewer__page-step"},
                     {"title", kPreviousPageTitle}},
                    [&] {
                        builder.OnClick([this] { return PrevPageAsync(); });
                        Icon::Draw(builder, Icons::ChevronStart, "icon--directional");
                    });
    builder.Element("input",
                    {{"type", "number"},
                     {"class", "resource-viewer__page-input"},
                     {"aria-label", (*Loc)["ResourceViewer.PageLabel"].Value()},
                     {"min", "1"},
                     {"value", std::to_string(pageInput_)}},
                    [&] {
                        // Typing changes just the number kept here. The document moves on the
                        // confirm key or when the box loses focus, so typing 12 does not visit
                        // page 1 on the way.
                        builder.OnInput([this](const ChangeEventArgs& e) {
                            pageInput_ = ParsePageBox(e.Text(), pageInput_);
                        });
                        builder.OnKeyDown([this](const KeyboardEventArgs& e) -> Runtime::Task<> {
                            if (e.Key != ConfirmKey) co_return;
                            auto go = GoToPageAsync();
                            co_await go;
                        });
                        builder.OnBlur([this](const FocusEventArgs&) { return GoToPageAsync(); });
                    });
    builder.Element(
        "button",
        {{"type", "button"}, {"class", "resource-viewer__page-step"}, {"title", kNextPageTitle}},
        [&] {
            builder.OnClick([this] { return NextPageAsync(); });
            Icon::Draw(builder, Icons::ChevronEnd, "icon--directional");
        });
    // Uses the reported page rather than the typed one, so the label keeps saying "Page 3 of 12"
    // while another number is being entered.
    builder.Element("span", {{"class", "resource-viewer__page-label"}},
                    "Page " + std::to_string(currentPage_) + " of " + std::to_string(pageCount_));
}

void ResourceViewer::BuildZoomControls(RenderTreeBuilder& builder) {
    builder.Element(
        "button",
        {{"type", "button"}, {"class", "resource-viewer__zoom"}, {"title", kZoomOutTitle}}, [&] {
            builder.OnClick([this] { return ZoomOut(); });
            Icon::Draw(builder, Icons::ZoomOut);
        });
    builder.Element(
        "button", {{"type", "button"}, {"class", "resource-viewer__zoom"}, {"title", kZoomInTitle}},
        [&] {
            builder.OnClick([this] { return ZoomIn(); });
            Icon::Draw(builder, Icons::ZoomIn);
        });
    // The component has no field for the zoom: a choice goes straight to the page's viewer, and
    // the option marked here is the default.
    builder.Element(
        "select",
        {{"id", Names::ElementIds::DocumentZoomSelect},
         {"class", "resource-viewer__zoom-select"},
         {"aria-label", (*Loc)["ResourceViewer.ZoomLabel"].Value()},
         {"style", "max-inline-size: 10rem;"}},
        [&] {
            builder.OnChange([this](const ChangeEventArgs& e) { return SetZoom(e); });
            for (const auto& option : kZoomOptions) {
                builder.Element(
                    "option", {{"value", option.Value}, {"selected", option.Value == DefaultZoom}},
                    option.Label);
            }
        });
}

void ResourceViewer::BuildToolSelector(RenderTreeBuilder& builder) {
    builder.Element(
        "label", {{"class", "resource-viewer__tool"}, {"style", "display: inline-flex;"}}, [&] {
            builder.Element(
                "select",
                {{"class", "resource-viewer__tool-select"},
                 {"aria-label", (*Loc)["ResourceViewer.ToolLabel"].Value()},
                 {"style", "margin: 0;"}},
                [&] {
                    builder.OnChange([this](const ChangeEventArgs& e) { return OnToolChanged(e); });
                    // The marked option follows currentTool_, so rendering again keeps the
                    // member's choice.
                    for (const auto& option : kToolOptions) {
                        builder.Element(
                            "option",
                            {{"value", option.Value}, {"selected", option.Value == currentTool_}},
                            option.Label);
                    }
                });
        });
}

void ResourceViewer::BuildSearch(RenderTreeBuilder& builder) {
    builder.Element(
        "input",
        {{"type", "search"},
         {"id", Names::ElementIds::DocumentSearchBox},
         {"class", "resource-viewer__search"},
         {"placeholder", kSearchPlaceholder},
         {"value", searchQuery_}},
        [&] {
            // Stores the text without searching, so the script is not asked to search at each
            // keystroke.
            builder.OnInput([this](const ChangeEventArgs& e) { searchQuery_ = e.Text(); });
            builder.OnKeyDown([this](const KeyboardEventArgs& e) -> Runtime::Task<> {
                if (e.Key != ConfirmKey) co_return;
                auto search = PerformSearchAsync();
                co_await search;
            });
            builder.OnBlur([this](const FocusEventArgs& e) { return OnSearchBlurAsync(e); });
        });
    builder.Element("button", {{"type", "button"}, {"class", "resource-viewer__search-button"}},
                    [&] {
                        builder.OnClick([this] { return PerformSearchAsync(); });
                        builder.Text(kSearchButton);
                    });
    // Stepping between matches makes sense only during a search. The flag is set by a search or by
    // a phrase in the parameters and cleared with the search.
    if (!searchActive_) return;
    builder.Element("button",
                    {{"type", "button"},
                     {"class", "resource-viewer__match-previous"},
                     {"title", kPreviousMatchTitle}},
                    [&] {
                        builder.OnClick([this] { return SearchPrevAsync(); });
                        Icon::Draw(builder, Icons::Up);
                    });
    builder.Element(
        "button",
        {{"type", "button"}, {"class", "resource-viewer__match-next"}, {"title", kNextMatchTitle}},
        [&] {
            builder.OnClick([this] { return SearchNextAsync(); });
            Icon::Draw(builder, Icons::Down);
        });
}

void ResourceViewer::BuildFailureNotice(RenderTreeBuilder& builder) {
    // A running load hides an old notice. If both flags were set, the refusal text would be
    // chosen, as it names the more specific reason.
    if ((!loadFailed_ && !addressRefused_) || isLoading_) return;
    builder.Element("div", {{"class", "resource-viewer__failure"}}, [&] {
        builder.Element(
            "p", {{"class", "resource-viewer__failure-label"}, {"role", "alert"}},
            addressRefused_
                ? std::string((*Loc)[UI::Shared::Services::ExternalAddress::RefusedTextKey])
                : std::string(kFailedLabel));
    });
}

void ResourceViewer::BuildLoadingOverlay(RenderTreeBuilder& builder) {
    if (!isLoading_) return;
    const int progress = static_cast<int>(downloadProgress_);
    // An indeterminate bar fills the track and is told apart by its class; otherwise the width is
    // the percentage, so 42 gives "width: 42%;".
    const int width = progressIndeterminate_ ? 100 : progress;
    std::string barClass = "resource-viewer__progress-bar";
    if (progressIndeterminate_) barClass += " resource-viewer__progress-bar--indeterminate";
    builder.Element("div", {{"class", "resource-viewer__loading"}}, [&] {
        builder.Element(
            "div", {{"class", "resource-viewer__loading-card"}, {"role", "status"}}, [&] {
                // The same text serves as the visible label and as the progress bar's accessible
                // name below, so both change together with the stage.
                builder.Element("p", {{"class", "resource-viewer__loading-label"}}, LoadingLabel());
                builder.Element("div",
                                {{"class", "resource-viewer__progress"},
                                 {"role", "progressbar"},
                                 {"aria-label", LoadingLabel()},
                                 {"aria-valuemin", "0"},
                                 {"aria-valuemax", "100"},
                                 {"aria-valuenow", std::to_string(progress)}},
                                [&] {
                                    builder.Element(
                                        "div",
                                        {{"class", barClass},
                                         {"style", "width: " + std::to_string(width) + "%;"}});
                                });
            });
    });
}

}  // namespace Velmora::UI::Library
