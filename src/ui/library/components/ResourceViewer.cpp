#include "ui/library/components/ResourceViewer.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "components/RenderTreeBuilder.h"
#include "components/interop/JSBinaryData.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/HttpRequestMessage.h"
#include "runtime/http/HttpResponseMessage.h"
#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/tasks/ThreadPool.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "runtime/text/UriEscape.h"
#include "shared/models/resources/ExternalUrlResponse.h"
#include "ui/library/services/PhraseCut.h"
#include "web/Names.h"

namespace Velmora::UI::Library {

namespace {

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::Resources::ExternalUrlResponse;
using Velmora::Shared::Services::IPdfCacheService;

constexpr char kParameterKeySeparator = '\x1f';
constexpr std::string_view kViewerPagePrefix = "page=";
constexpr std::string_view kViewerSearchPrefix = "&search=";
constexpr std::string_view kOpeningLabel = "Opening document…";
constexpr std::string_view kUnknownSizeLabel = "Downloading document…";
constexpr std::string_view kProgressLabelPrefix = "Downloading document… ";
constexpr std::string_view kProgressLabelSuffix = "%";
// A quote ends at a line break or an ellipsis; what follows belongs to another passage.
constexpr std::string_view kPhraseEnds[] = {"\r", "\n", "…", "..."};
// Quotation marks and brackets around a quote (14 characters).
constexpr std::string_view kPhraseTrimCharacters = "\"'“”‘’«»()[]{}";
constexpr std::size_t kMinPhraseSpaceIndex = 16;

void DeviceLog(const std::string& line) {
    std::cout << "[resource viewer] " << line << std::endl;
}

std::string Text(const std::optional<int>& value) {
    return value ? std::to_string(*value) : std::string();
}

bool IsHttpsAddress(const std::string& address) {
    constexpr std::string_view scheme = "https://";
    return Runtime::TextCompare::StartsWith(address, scheme,
                                            Runtime::StringComparison::OrdinalIgnoreCase) &&
           address.size() > scheme.size() && address[scheme.size()] != '/' &&
           address.find_first_of(" \t\r\n") == std::string::npos;
}

// Every failure is only reported: the shown document does not depend on the cache.
Runtime::Task<> CacheInBackgroundAsync(std::shared_ptr<IPdfCacheService> cache,
                                       std::shared_ptr<const std::vector<std::uint8_t>> document,
                                       int versionId, int resourceId, int versionNumber,
                                       std::string title) {
    try {
        auto store = cache->CachePdfAsync(versionId, resourceId, versionNumber, *document, title);
        co_await store.ConfigureAwait(false);
        DeviceLog("Cached version " + std::to_string(versionId) + ", number " +
                  std::to_string(versionNumber));
    } catch (const std::exception& e) {
        DeviceLog(std::string("Caching failed: ") + e.what());
    }
}

}  // namespace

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
    if (!Id) {
        Id = DataTransfer->OpenResourceId;
        Page = DataTransfer->OpenResourcePageNumber;
        Search = DataTransfer->OpenResourceSearchPhrase;
    }
    // The document in the viewer is asked for again: move within it. Only when no load runs: a
    // running load is for another document, and this request supersedes it.
    if (loadedResourceId_ == Id && !loadRunning_) {
        auto navigation =
            JS->InvokeVoidAsync(Names::ScriptFunctions::NavigateDocument, GetViewerParams());
        co_await navigation;
        co_return;
    }
    const std::string key = ParameterKey();
    if (loadRunning_ && key == lastParameterKey_) co_return;

    lastParameterKey_ = key;
    loadRunning_ = true;
    isLoading_ = true;
    downloadProgress_ = 0;
    progressIndeterminate_ = false;
    loadingStage_ = 0;
    if (loadCancellation_) loadCancellation_->Cancel();
    loadCancellation_.emplace();
    const Runtime::CancellationToken token = loadCancellation_->Token();
    StateHasChanged();
    auto load = LoadAsync(token);
    co_await load;
}

Runtime::Task<> ResourceViewer::LoadAsync(Runtime::CancellationToken token) {
    std::string failure;
    try {
        auto lookup = FindResourceAsync(token);
        const std::optional<ResourceDTO> resource = co_await lookup;
        if (!loadRunning_) co_return;  // ended at an external address

        std::optional<int> versionId = ResourceVersionId;
        if (!versionId && resource) versionId = resource->CurrentResourceVersionId;
        auto log =
            ConsoleLogAsync("Opening resource " + Text(Id) + ", current version " +
                            Text(resource ? resource->CurrentResourceVersionId : std::nullopt) +
                            ", version " + Text(versionId));
        co_await log;

        std::shared_ptr<const Bytes> document;
        if (versionId) {
            auto read = PdfCache->GetCachedPdfAsync(*versionId);
            std::optional<Bytes> cached = co_await read;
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
            if (resource && versionId) {
                auto caching = ConsoleLogAsync("Caching version " + Text(versionId));
                co_await caching;
                StartBackgroundCaching(*resource, document, *versionId);
            } else {
                auto skipped =
                    ConsoleLogAsync(std::string("Not caching: resource matched ") +
                                    (resource ? "true" : "false") + ", version " + Text(versionId));
                co_await skipped;
            }
        }
        if (token.IsCancellationRequested()) co_return;

        loadingStage_ = 1;
        progressIndeterminate_ = true;
        StateHasChanged();
        auto show = JS->InvokeVoidAsync(
            Names::ScriptFunctions::LoadDocument,
            Velmora::Components::JSBinaryData(document, "application/pdf"), GetViewerParams());
        co_await show;
        if (token.IsCancellationRequested()) co_return;
        loadedResourceId_ = Id;
        isLoading_ = false;
        loadRunning_ = false;
        StateHasChanged();
        co_return;
    } catch (const Runtime::OperationCanceledException&) {
        co_return;  // a newer load owns the component
    } catch (const std::exception& e) {
        if (token.IsCancellationRequested()) co_return;
        failure = e.what();
    }
    isLoading_ = false;
    loadRunning_ = false;
    auto report = JS->InvokeVoidAsync(Names::ScriptFunctions::ConsoleError,
                                      "The document could not be opened: " + failure);
    try {
        co_await report;
    } catch (const std::exception&) {
        // The page may be gone; the failure is already shown by the ended load.
    }
    StateHasChanged();
}

std::optional<ResourceViewer::ResourceDTO> ResourceViewer::MatchIn(
    const std::shared_ptr<std::vector<ResourceDTO>>& list) const {
    if (!list || !Id) return std::nullopt;
    const auto it = std::find_if(list->begin(), list->end(),
                                 [this](const ResourceDTO& r) { return r.ResourceId == *Id; });
    if (it == list->end()) return std::nullopt;
    return *it;
}

Runtime::Task<std::optional<ResourceViewer::ResourceDTO>> ResourceViewer::FindResourceAsync(
    Runtime::CancellationToken token) {
    std::optional<ResourceDTO> resource;
    bool listFetched = false;
    if (DataTransfer->ShouldRefreshResources()) {
        try {
            auto fetch = FetchResourcesAsync(token);
            auto list = co_await fetch;
            if (list) {
                resource = MatchIn(list);
                DataTransfer->Resources = list;
                DataTransfer->ResourcesLastFetched = Runtime::DateTime::UtcNow();
                listFetched = true;
            }
        } catch (const Runtime::OperationCanceledException&) {
            throw;
        } catch (const std::exception& e) {
            DeviceLog(std::string("The resource list could not be fetched: ") + e.what());
            resource = MatchIn(DataTransfer->Resources);
        }
    } else {
        resource = MatchIn(DataTransfer->Resources);
    }

    if (!resource && !listFetched) {
        try {
            auto fetch = FetchResourcesAsync(token);
            auto list = co_await fetch;
            if (list) {
                DataTransfer->Resources = list;
                DataTransfer->ResourcesLastFetched = Runtime::DateTime::UtcNow();
                resource = MatchIn(list);
            }
        } catch (const Runtime::OperationCanceledException&) {
            throw;
        } catch (const std::exception& e) {
            DeviceLog(std::string("The resource list could not be fetched again: ") + e.what());
        }
    }

    std::optional<std::string> external;
    if (!resource && Id) {
        try {
            auto fetch = FetchExternalUrlAsync(*Id, token);
            external = co_await fetch;
        } catch (const Runtime::OperationCanceledException&) {
            throw;
        } catch (const std::exception& e) {
            DeviceLog("The external address of resource " + std::to_string(*Id) +
                      " could not be fetched: " + e.what());
        }
    } else if (resource && resource->ExternalUrl && !resource->ExternalUrl->empty()) {
        external = resource->ExternalUrl;
    }
    token.ThrowIfCancellationRequested();
    if (external && !external->empty()) {
        // Only a secure web address leaves the application; anything else ends the load.
        if (IsHttpsAddress(*external)) {
            externalUrl_ = external;
        } else {
            DeviceLog("Refused the external address of resource " + Text(Id));
        }
        isLoading_ = false;
        loadRunning_ = false;
    }
    co_return resource;
}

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
    co_return answer ? answer->ExternalUrl : std::nullopt;
}

std::string ResourceViewer::DocumentAddress() const {
    std::string address = ApiUrlBuilder->ContentGetContent() + "?Id=" + Text(Id) +
                          "&Page=" + std::to_string(Page.value_or(1)) +
                          "&Origin=" + Runtime::UriEscape::EscapeDataString(Origin.value_or(""));
    if (ResourceVersionId) address += "&ResourceVersionId=" + std::to_string(*ResourceVersionId);
    return address;
}

Runtime::Task<ResourceViewer::Bytes> ResourceViewer::DownloadWithProgressAsync(
    std::string url, Runtime::CancellationToken token) {
    auto client = HttpClients->CreateClient(AuthenticatedClientName);
    auto request = std::make_shared<Runtime::HttpRequestMessage>(Runtime::HttpMethod::Get, url);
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
    const bool sizeKnown = size && *size > 0;
    progressIndeterminate_ = !sizeKnown;
    StateHasChanged();

    Bytes received;
    if (!content) co_return received;
    auto opening = content->ReadAsStreamAsync(token);
    const auto stream = co_await opening;
    if (sizeKnown && *size <= INT_MAX) received.reserve(static_cast<std::size_t>(*size));
    std::vector<std::uint8_t> chunk(ReadChunkBytes);
    int lastPercent = -1;
    for (;;) {
        auto reading = stream->ReadAsync(chunk, token);
        const std::size_t read = co_await reading;
        if (read == 0) break;
        received.insert(received.end(), chunk.begin(), chunk.begin() + static_cast<long>(read));
        if (!sizeKnown) continue;
        const auto percent = static_cast<int>(
            std::min<std::int64_t>(100, static_cast<std::int64_t>(received.size()) * 100 / *size));
        if (percent != lastPercent) {
            lastPercent = percent;
            downloadProgress_ = percent;
            StateHasChanged();
        }
    }
    co_return received;
}

// The job holds the cache, not the component: it runs to its end also after the viewer is
// gone. The requested version id is read now, when the job is made.
void ResourceViewer::StartBackgroundCaching(const ResourceDTO& resource,
                                            std::shared_ptr<const Bytes> document, int versionId) {
    const bool otherVersion =
        ResourceVersionId && ResourceVersionId != resource.CurrentResourceVersionId;
    const int versionNumber = otherVersion ? 0 : resource.VersionNumber;
    Runtime::ThreadPool::Shared().Post([cache = PdfCache.Get(), document, versionId, versionNumber,
                                        resourceId = resource.ResourceId, title = resource.Title] {
        Runtime::FireAndForget(
            CacheInBackgroundAsync(cache, document, versionId, resourceId, versionNumber, title),
            "background caching");
    });
}

Runtime::Task<> ResourceViewer::ConsoleLogAsync(std::string line) {
    auto call = JS->InvokeVoidAsync(Names::ScriptFunctions::ConsoleLog, line);
    co_await call;
}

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

std::optional<std::string> ResourceViewer::CleanSearchPhrase(
    const std::optional<std::string>& text) {
    if (!text || Runtime::TextTrim::IsNullOrWhiteSpace(*text)) return std::nullopt;
    std::string phrase = *text;
    std::size_t end = phrase.size();
    for (auto mark : kPhraseEnds) end = std::min(end, phrase.find(mark));
    phrase.resize(end);
    phrase = Runtime::TextTrim::Trim(
        Runtime::TextTrim::Trim(Runtime::TextTrim::Trim(phrase), kPhraseTrimCharacters));
    if (Runtime::TextTrim::IsNullOrWhiteSpace(phrase)) return std::nullopt;
    return UI::Shared::Services::CutAtWordBoundary(phrase, SearchPhraseMaxUnits,
                                                   kMinPhraseSpaceIndex);
}

std::string ResourceViewer::LoadingLabel() const {
    if (loadingStage_ == 1) return std::string(kOpeningLabel);
    if (progressIndeterminate_) return std::string(kUnknownSizeLabel);
    return std::string(kProgressLabelPrefix) + std::to_string(static_cast<int>(downloadProgress_)) +
           std::string(kProgressLabelSuffix);
}

void ResourceViewer::Dispose() {
    if (loadCancellation_) loadCancellation_->Cancel();
    loadCancellation_.reset();
}

void ResourceViewer::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Element("div", {{"class", "resource-viewer"}, {"data-scope", "resource-viewer"}}, [&] {
        builder.Element("div", {{"class", "resource-viewer__document"}});
        if (!isLoading_) return;
        builder.Element("div", {{"class", "resource-viewer__loading"}, {"role", "status"}}, [&] {
            builder.Element("p", {{"class", "resource-viewer__loading-label"}}, LoadingLabel());
            if (progressIndeterminate_) {
                builder.Element("progress", {{"class", "resource-viewer__progress"}});
            } else {
                builder.Element("progress",
                                {{"class", "resource-viewer__progress"},
                                 {"max", "100"},
                                 {"value", std::to_string(static_cast<int>(downloadProgress_))}});
            }
        });
    });
}

}  // namespace Velmora::UI::Library
