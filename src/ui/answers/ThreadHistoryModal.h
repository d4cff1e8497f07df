/*
 * Sets out the contract between the dialog and its parent, together with the state that drawing
 * depends on. The parent fills the public parameters, answers the callbacks and opens the dialog
 * with ShowAsync. Search hits are stored apart from History, so leaving a search needs no new
 * request. The private flags mark actions in progress, and the render methods read them to show
 * progress or disable a control. The object has to be owned by a shared_ptr, since its coroutines
 * keep it alive through shared_from_this.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/ChangeEventArgs.h"
#include "components/ComponentBase.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/tasks/CancellationTokenSource.h"
#include "runtime/tasks/EventSubscription.h"
#include "runtime/text/DateTime.h"
#include "shared/models/chat/PaginatedThreadHistory.h"
#include "shared/models/chat/ThreadHistoryDTO.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Shared::Components::Chat {

// The dialog in which the member browses, searches, reopens, renames and deletes earlier threads.
// The chat owns the rows and the server calls; the dialog groups the rows by date, searches after
// a pause in typing and pages its own search results.
class ThreadHistoryModal : public Velmora::Components::ComponentBase {
public:
    using ThreadHistoryDTO = Velmora::Shared::Models::Chat::ThreadHistoryDTO;
    using PaginatedThreadHistory = Velmora::Shared::Models::Chat::PaginatedThreadHistory;
    using Rows = std::vector<ThreadHistoryDTO>;

    static constexpr int PageSize = 20;
    // Measured in UTF-8 code points, not bytes.
    static constexpr std::size_t MinSearchLength = 3;
    static constexpr std::chrono::milliseconds SearchDelay{300};
    static constexpr std::string_view DefaultModalId = "thread-history-modal";
    static constexpr std::string_view OlderDatePattern = "d MMM y";

    // Parameters.
    std::shared_ptr<Rows> History;
    Velmora::Components::EventCallback<ThreadHistoryDTO> OnThreadSelected;
    // Receives the thread id and the new title exactly as typed, surrounding spaces included.
    Velmora::Components::EventCallback<std::pair<int, std::string>> OnRename;
    Velmora::Components::EventCallback<ThreadHistoryDTO> OnDelete;
    // Takes the query and the offset of the first row wanted; while it is empty, typing starts no
    // search.
    std::function<Runtime::Task<PaginatedThreadHistory>(std::string, int)> OnSearch;
    bool IsLoading = false;
    // Applies to History alone; for search hits moreSearchResults_ decides.
    bool HasMoreHistory = false;
    Velmora::Components::EventCallback<> OnLoadMoreHistory;
    // The title's element id is derived from it, so two dialogs on one page need different values.
    std::string ModalId = std::string(DefaultModalId);

    Velmora::Components::Inject<Services::ILocalizationService> LocalizationService{this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    // The current UTC time; tests set a fixed clock.
    std::function<Runtime::DateTime()> UtcNow = [] { return Runtime::DateTime::UtcNow(); };

    Runtime::Task<> ShowAsync();
    Runtime::Task<> HideAsync();
    Runtime::Task<> OnSearchInputChanged(Velmora::Components::ChangeEventArgs e);
    Runtime::Task<> ClearSearch();
    Runtime::Task<> LoadMore();
    void StartRename(const ThreadHistoryDTO& row);
    void CancelRename();
    Runtime::Task<> ConfirmRename(ThreadHistoryDTO row);
    Runtime::Task<> HandleDelete(ThreadHistoryDTO row);
    Runtime::Task<> HandleThreadSelectionClick(ThreadHistoryDTO row);

    std::string GetGroupLabel(const Runtime::DateTime& date) const;
    std::string FormatRelativeTime(const Runtime::DateTime& time) const;
    // The rows on screen under their date labels, newest group and row first.
    std::vector<std::pair<std::string, Rows>> GroupedThreads() const;

    bool IsRenameInvalid() const;
    bool ShowLoadMore() const;
    // The one row shown as an editor, or empty when none is.
    std::optional<int> EditingThreadId;
    std::string EditTitle;

protected:
    void OnInitialized() override;
    void Dispose() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    void ResetSearch();
    void CancelPendingSearch();
    void RenderBrowsing(Velmora::Components::RenderTreeBuilder& b);
    void RenderSearchRow(Velmora::Components::RenderTreeBuilder& b);
    void RenderRow(Velmora::Components::RenderTreeBuilder& b, const ThreadHistoryDTO& row);
    void RenderEditor(Velmora::Components::RenderTreeBuilder& b, const ThreadHistoryDTO& row);
    std::string Text(std::string_view key) const { return (*Loc)[key]; }

    bool renaming_ = false;
    // The row whose menu gives way to a progress mark while OnDelete runs.
    std::optional<int> deletingThreadId_;
    std::string searchQuery_;
    // No value means browsing History; an empty vector means a search that is still running or
    // found nothing.
    std::optional<Rows> searchResults_;
    bool searching_ = false;
    bool moreSearchResults_ = false;
    // Counted in rows; back to 0 whenever a new query is sent.
    int searchOffset_ = 0;
    bool loadingMore_ = false;
    // Source of the latest search; newer input, clearing, reopening and Dispose retire that search
    // by cancelling it.
    std::shared_ptr<Runtime::CancellationTokenSource> search_;
    Runtime::EventSubscription cultureChanged_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
