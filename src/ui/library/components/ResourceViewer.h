#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/ChangeEventArgs.h"
#include "components/ComponentBase.h"
#include "components/FocusEventArgs.h"
#include "components/Inject.h"
#include "components/interop/CallbackReference.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/InvokableMethods.h"
#include "components/localization/IStringLocalizer.h"
#include "components/routing/NavigationManager.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "shared/models/resources/ResourceDTO.h"
#include "shared/services/ApiClientNames.h"
#include "shared/services/IApiUrlBuilder.h"
#include "shared/services/IExternalLinkService.h"
#include "shared/services/IPdfCacheService.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Library {

// Shows one library document in the page's PDF viewer. From the parameters (or the open
// resource) it finds the resource, stops at an external address (opened outside the app, then
// back to the chat), reads the offline cache or downloads the document with progress, hands the
// bytes to the page through the binary channel and caches a download in the background.
//
// Around the page's viewer it draws a toolbar (outline, pages, zoom, tool, search, full screen),
// the viewer surface, a loading card and the chat bubble. Each control is one page call; the page
// holds the document, zoom, matches and outline, and reports the shown page and whether there is
// an outline through the callback reference registered on the first render.
//
// A newer parameter set supersedes a running load: the old load's requests are cancelled and it
// ends without touching the component's state. Diagnostics go to standard output and to the
// page's console.
class ResourceViewer : public Velmora::Components::ComponentBase {
public:
    using ResourceDTO = Velmora::Shared::Models::Resources::ResourceDTO;
    using Bytes = std::vector<std::uint8_t>;

    // The composition root's HTTP client whose pipeline adds the access token.
    static constexpr std::string_view AuthenticatedClientName =
        Velmora::Shared::Services::ApiClientNames::Authenticated;
    static constexpr std::size_t ReadChunkBytes = 81'920;
    // The largest document the viewer downloads; a larger one fails the load.
    static constexpr std::int64_t MaxDocumentBytes = 200'000'000;
    static constexpr std::size_t SearchPhraseMaxUnits = 240;
    static constexpr std::string_view DefaultTool = "text";
    static constexpr std::string_view HandTool = "hand";
    static constexpr std::string_view DefaultZoom = "auto";
    // The key that confirms the page box and the search box.
    static constexpr std::string_view ConfirmKey = "Enter";
    // The shown page is saved with the UI state once the page reports pause this long (each save
    // rewrites the preferences file), and at once when the viewer goes or loads another document.
    static constexpr std::chrono::milliseconds PageSaveDelay{1000};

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
    Velmora::Components::Inject<Velmora::Shared::Services::IExternalLinkService>
        ExternalLinkService{this};
    Velmora::Components::Inject<Velmora::Components::NavigationManager> Navigation{this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};

    static void DescribeInvokables(Velmora::Components::InvokableMethods<ResourceViewer>& methods);

    // Script callbacks of the page's viewer.
    Runtime::Task<> OnOutlineLoaded(bool hasOutline);
    Runtime::Task<> OnPageInfoChanged(int page, int total);

    // Viewer commands behind the toolbar.
    Runtime::Task<> ToggleToc();
    Runtime::Task<> PrevPageAsync();
    Runtime::Task<> NextPageAsync();
    Runtime::Task<> GoToPageAsync();
    Runtime::Task<> ZoomOut();
    Runtime::Task<> ZoomIn();
    Runtime::Task<> SetZoom(const Velmora::Components::ChangeEventArgs& e);
    Runtime::Task<> OnToolChanged(const Velmora::Components::ChangeEventArgs& e);
    Runtime::Task<> PerformSearchAsync();
    Runtime::Task<> OnSearchBlurAsync(const Velmora::Components::FocusEventArgs& e);
    Runtime::Task<> SearchPrevAsync();
    Runtime::Task<> SearchNextAsync();
    Runtime::Task<> ToggleFullscreenAsync();

    Runtime::Task<Bytes> DownloadWithProgressAsync(std::string url,
                                                   Runtime::CancellationToken token);
    std::string GetViewerParams();
    static std::optional<std::string> CleanSearchPhrase(const std::optional<std::string>& text);
    std::string LoadingLabel() const;

    // The loading state (read by the layout and by tests).
    bool IsLoading() const { return isLoading_; }
    // The last load failed (no document came): the viewer says so until the next load.
    bool LoadFailed() const { return loadFailed_; }
    double DownloadProgress() const { return downloadProgress_; }
    bool ProgressIndeterminate() const { return progressIndeterminate_; }
    int LoadingStage() const { return loadingStage_; }
    const std::optional<std::string>& ExternalUrl() const { return externalUrl_; }
    std::optional<int> LoadedResourceId() const { return loadedResourceId_; }
    const std::string& SearchQuery() const { return searchQuery_; }
    bool SearchActive() const { return searchActive_; }
    int CurrentPage() const { return currentPage_; }
    int PageCount() const { return pageCount_; }
    int PageInput() const { return pageInput_; }
    const std::string& CurrentTool() const { return currentTool_; }
    bool HasOutline() const { return hasOutline_; }

protected:
    Runtime::Task<> OnParametersSetAsync() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    void Dispose() override;
    // The chat beside the document (a seam for tests, whose services hold no chat).
    virtual void BuildChatBubble(Velmora::Components::RenderTreeBuilder& builder);

private:
    std::string ParameterKey() const;
    Runtime::Task<> LoadAsync(Runtime::CancellationToken token,
                              std::optional<int> requestedVersionId);
    Runtime::Task<std::optional<ResourceDTO>> FindResourceAsync(Runtime::CancellationToken token);
    Runtime::Task<std::shared_ptr<std::vector<ResourceDTO>>> FetchResourcesAsync(
        Runtime::CancellationToken token);
    Runtime::Task<std::optional<std::string>> FetchExternalUrlAsync(
        int id, Runtime::CancellationToken token);
    std::string DocumentAddress() const;
    void StartBackgroundCaching(const ResourceDTO& resource, std::shared_ptr<const Bytes> document,
                                int versionId, std::optional<int> requestedVersionId);
    Runtime::Task<> ConsoleLogAsync(std::string line);
    std::optional<ResourceDTO> MatchIn(const std::shared_ptr<std::vector<ResourceDTO>>& list) const;
    Runtime::Task<> OpenExternalAddressAsync();
    Runtime::Task<> ClearSearchAsync();
    void SchedulePageSave();
    Runtime::Task<> SavePageAfterPauseAsync(Runtime::CancellationToken token);
    void SavePendingPage();
    void BuildHeading(Velmora::Components::RenderTreeBuilder& builder);
    void BuildToolbar(Velmora::Components::RenderTreeBuilder& builder);
    void BuildPageControls(Velmora::Components::RenderTreeBuilder& builder);
    void BuildZoomControls(Velmora::Components::RenderTreeBuilder& builder);
    void BuildToolSelector(Velmora::Components::RenderTreeBuilder& builder);
    void BuildSearch(Velmora::Components::RenderTreeBuilder& builder);
    void BuildLoadingOverlay(Velmora::Components::RenderTreeBuilder& builder);
    void BuildFailureNotice(Velmora::Components::RenderTreeBuilder& builder);

    bool isLoading_ = true;
    bool loadFailed_ = false;
    double downloadProgress_ = 0;
    bool progressIndeterminate_ = false;
    int loadingStage_ = 0;
    std::optional<std::string> externalUrl_;
    std::optional<Runtime::CancellationTokenSource> loadCancellation_;
    std::optional<std::string> lastParameterKey_;
    // The parameters and the address (by its count) the shown document last followed.
    std::optional<std::string> appliedParameterKey_;
    std::uint64_t appliedLocation_ = 0;
    // The resource's external address was refused: the viewer says why nothing opened.
    bool addressRefused_ = false;
    std::optional<int> loadedResourceId_;
    // A load has started and not yet ended (isLoading_ is also set before the first load).
    bool loadRunning_ = false;
    std::string searchQuery_;
    bool searchActive_ = false;

    int currentPage_ = 0;
    // A reported page not yet saved, and the pause after which it is.
    bool pageSavePending_ = false;
    std::optional<Runtime::CancellationTokenSource> pageSavePause_;
    int pageCount_ = 0;
    int pageInput_ = 0;
    std::string currentTool_{DefaultTool};
    bool hasOutline_ = false;
    bool outlineRequested_ = false;
    Velmora::Components::CallbackReference<ResourceViewer> callbackReference_;
};

}  // namespace Velmora::UI::Library
