#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "shared/models/resources/ResourceDTO.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IPdfCacheService.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Library {

// Shows one library document in the page's PDF viewer. This is its loading side: from the
// parameters (or the open resource) it finds the resource, stops at an external address, reads
// the offline cache or downloads the document with progress, hands the bytes to the page through
// the binary channel and caches a download in the background.
//
// A newer parameter set supersedes a running load: the old load's requests are cancelled and it
// ends without touching the component's state. Diagnostics go to standard output and to the
// page's console.
class ResourceViewer : public Velmora::Components::ComponentBase {
public:
    using ResourceDTO = Velmora::Shared::Models::Resources::ResourceDTO;
    using Bytes = std::vector<std::uint8_t>;

    // The composition root's HTTP client whose pipeline adds the access token.
    static constexpr std::string_view AuthenticatedClientName = "velmora-api-authenticated";
    static constexpr std::size_t ReadChunkBytes = 81'920;
    static constexpr std::size_t SearchPhraseMaxUnits = 240;

    // Parameters.
    std::optional<int> Id;
    std::optional<int> Page;
    std::optional<std::string> Search;
    std::optional<std::string> Origin;
    std::optional<int> ResourceVersionId;

    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IPdfCacheService> PdfCache{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClients{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    Runtime::Task<Bytes> DownloadWithProgressAsync(std::string url,
                                                   Runtime::CancellationToken token);
    std::string GetViewerParams();
    static std::optional<std::string> CleanSearchPhrase(const std::optional<std::string>& text);
    std::string LoadingLabel() const;

    // The loading state (read by the layout and by tests).
    bool IsLoading() const { return isLoading_; }
    double DownloadProgress() const { return downloadProgress_; }
    bool ProgressIndeterminate() const { return progressIndeterminate_; }
    int LoadingStage() const { return loadingStage_; }
    const std::optional<std::string>& ExternalUrl() const { return externalUrl_; }
    std::optional<int> LoadedResourceId() const { return loadedResourceId_; }
    const std::string& SearchQuery() const { return searchQuery_; }
    bool SearchActive() const { return searchActive_; }

protected:
    Runtime::Task<> OnParametersSetAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;

private:
    std::string ParameterKey() const;
    Runtime::Task<> LoadAsync(Runtime::CancellationToken token);
    Runtime::Task<std::optional<ResourceDTO>> FindResourceAsync(Runtime::CancellationToken token);
    Runtime::Task<std::shared_ptr<std::vector<ResourceDTO>>> FetchResourcesAsync(
        Runtime::CancellationToken token);
    Runtime::Task<std::optional<std::string>> FetchExternalUrlAsync(
        int id, Runtime::CancellationToken token);
    std::string DocumentAddress() const;
    void StartBackgroundCaching(const ResourceDTO& resource, std::shared_ptr<const Bytes> document,
                                int versionId);
    Runtime::Task<> ConsoleLogAsync(std::string line);
    std::optional<ResourceDTO> MatchIn(const std::shared_ptr<std::vector<ResourceDTO>>& list) const;

    bool isLoading_ = true;
    double downloadProgress_ = 0;
    bool progressIndeterminate_ = false;
    int loadingStage_ = 0;
    std::optional<std::string> externalUrl_;
    std::optional<Runtime::CancellationTokenSource> loadCancellation_;
    std::optional<std::string> lastParameterKey_;
    std::optional<int> loadedResourceId_;
    // A load has started and not yet ended (isLoading_ is also set before the first load).
    bool loadRunning_ = false;
    std::string searchQuery_;
    bool searchActive_ = false;
};

}  // namespace Velmora::UI::Library
