/*
 * Draws the thread history dialog and runs its actions as coroutines around callbacks that the
 * parent supplies. Rename, delete and load-more set a flag, redraw, await the callback and clear
 * the flag on success and failure alike. The list on screen comes from the search results while
 * these exist and from the parent's rows otherwise; that one optional steers grouping, paging and
 * the load-more button. Typing starts a delayed search and cancels the one before it, so a late
 * answer cannot replace newer results. Rows are regrouped and sorted on each draw of the list.
 */
#include "ui/answers/ThreadHistoryModal.h"

#include <algorithm>
#include <cmath>

#include "components/localization/CultureFormat.h"
#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/tasks/TaskCombinators.h"
#include "runtime/text/TextTrim.h"
#include "ui/shell/components/Icon.h"
#include "ui/shell/components/LoadingSpinner.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Runtime::DateTime;
using Velmora::Components::RenderTreeBuilder;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

constexpr std::string_view ProgressMarkup =
    R"(<span class="thread-history__progress" role="status" aria-hidden="true"></span>)";
constexpr std::string_view DismissAttribute = Velmora::Names::Dialogs::DismissAttribute;
constexpr std::string_view DismissValue = Velmora::Names::Dialogs::DismissValue;

// Gives the event's value when it holds a string and an empty string otherwise, so an event
// without text acts like an emptied field.
std::string ChangeText(const Velmora::Components::ChangeEventArgs& e) {
    if (const auto* text = std::get_if<std::string>(&e.Value)) return *text;
    return {};
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). "né" takes three bytes but
// counts as 2, so it stays below MinSearchLength, which its byte length would have reached.
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

// Labels and relative times are computed while rendering, so a redraw is all a language change
// needs. The callback holds a bare this, which is why Dispose has to drop the subscription.
void ThreadHistoryModal::OnInitialized() {
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { (void)InvokeAsync([this] { StateHasChanged(); }); });
}

// Cancelling makes a search that is still waiting return at its next token check instead of
// publishing rows.
void ThreadHistoryModal::Dispose() {
    CancelPendingSearch();
    cultureChanged_ = {};
}

// The cancelled source stays in search_ until the next search replaces it. The running search
// holds its own shared pointer and token, so the replacement does not disturb it.
void ThreadHistoryModal::CancelPendingSearch() {
    if (search_) search_->Cancel();
}

// Clears the state but does not stop a running search, so callers pair it with
// CancelPendingSearch; otherwise a search in flight could put its results back.
void ThreadHistoryModal::ResetSearch() {
    searchQuery_.clear();
    searchResults_.reset();
    searching_ = false;
    moreSearchResults_ = false;
    searchOffset_ = 0;
}

Runtime::Task<> ThreadHistoryModal::ShowAsync() {
    // Each opening starts without the last visit's query and results, and the redraw is requested
    // before the page is asked to open the dialog.
    ResetSearch();
    loadingMore_ = false;
    CancelPendingSearch();
    StateHasChanged();
    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ShowDialog, ModalId);
}

Runtime::Task<> ThreadHistoryModal::HideAsync() {
    co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::HideDialog, ModalId);
}

Runtime::Task<> ThreadHistoryModal::OnSearchInputChanged(Velmora::Components::ChangeEventArgs e) {
    // Keeps the component alive across the awaits below, even if its owner lets go of it during
    // the delay or the search call.
    const auto self = shared_from_this();
    const std::string query = ChangeText(e);
    searchQuery_ = query;
    CancelPendingSearch();
    // A query that is too short, or a missing callback, leaves search mode. Resetting the optional
    // brings History back, whereas an empty list would read as a search without hits: "ab" shows
    // the browse list, "abc" starts a search.
    if (CharacterCount(query) < MinSearchLength || !OnSearch) {
        searchResults_.reset();
        moreSearchResults_ = false;
        searchOffset_ = 0;
        searching_ = false;
        StateHasChanged();
        co_return;
    }
    // The empty result list created here switches the screen to search mode at once, while
    // searching_ holds back the no-results text. Results of an earlier query stay visible until
    // the new page arrives.
    searching_ = true;
    if (!searchResults_) searchResults_.emplace();
    StateHasChanged();
    // One source per search: the local pointer and token still refer to this search after later
    // input has stored its own source in search_.
    const auto source = std::make_shared<Runtime::CancellationTokenSource>();
    search_ = source;
    const auto token = source->Token();
    try {
        // Typing "abc" and then "d" within 300 ms cancels the first wait, so OnSearch is asked
        // once, for "abcd".
        co_await Runtime::Delay(SearchDelay, token);
        if (token.IsCancellationRequested()) co_return;
        searchOffset_ = 0;
        // OnSearch receives no token, so a search cancelled during this call still runs to its end
        // and has to be discarded by the check that follows.
        auto page = co_await OnSearch(query, 0);
        // A newer query (or a clear, or reopening) took over while this one was on its way.
        if (token.IsCancellationRequested()) co_return;
        searchResults_ = std::move(page.Items);
        moreSearchResults_ = page.HasMore;
    } catch (const Runtime::OperationCanceledException&) {
        // searching_ is left alone: the input, clear or reopening that cancelled this search has
        // set it for its own state.
        co_return;
    } catch (...) {
        // An error from a superseded search is dropped; one from the current search ends the
        // progress mark and goes on to the caller.
        if (token.IsCancellationRequested()) co_return;
        searching_ = false;
        StateHasChanged();
        throw;
    }
    searching_ = false;
    StateHasChanged();
}

Runtime::Task<> ThreadHistoryModal::ClearSearch() {
    CancelPendingSearch();
    ResetSearch();
    StateHasChanged();
    co_return;
}

Runtime::Task<> ThreadHistoryModal::LoadMore() {
    const auto self = shared_from_this();
    loadingMore_ = true;
    StateHasChanged();
    try {
        // Search hits are paged here through OnSearch; the browse list is paged by the parent,
        // which holds those rows.
        if (searchResults_ && OnSearch) {
            // Copied because searchQuery_ may change during the await, and the comparison
            // afterwards needs the text this page was requested for.
            const std::string query = searchQuery_;
            // The offset moves by a fixed step, 0 then 20 then 40, however many rows the last page
            // held, so OnSearch has to page in the same steps.
            searchOffset_ += PageSize;
            auto page = co_await OnSearch(query, searchOffset_);
            // Results of a query that has since changed do not belong to the list on screen.
            if (searchResults_ && query == searchQuery_) {
                searchResults_->insert(searchResults_->end(), page.Items.begin(), page.Items.end());
                moreSearchResults_ = page.HasMore;
            }
        } else {
            co_await OnLoadMoreHistory.InvokeAsync();
        }
    } catch (...) {
        loadingMore_ = false;
        StateHasChanged();
        throw;
    }
    loadingMore_ = false;
    StateHasChanged();
}

// RenderBrowsing compares row ids with EditingThreadId, so starting on another row moves the
// editor there and replaces the unsaved draft.
void ThreadHistoryModal::StartRename(const ThreadHistoryDTO& row) {
    EditingThreadId = row.ThreadId;
    EditTitle = row.Title;
}

void ThreadHistoryModal::CancelRename() {
    EditingThreadId.reset();
    EditTitle.clear();
}

// Shared by ConfirmRename, which refuses such a title, and RenderEditor, which shows the message
// for it.
bool ThreadHistoryModal::IsRenameInvalid() const {
    return Runtime::TextTrim::IsNullOrWhiteSpace(EditTitle);
}

bool ThreadHistoryModal::ShowLoadMore() const {
    return searchResults_ ? moreSearchResults_ : HasMoreHistory;
}

// The row is taken by value so that it lives in the coroutine frame; a reference could dangle once
// the click handler that supplied it is replaced by a redraw.
Runtime::Task<> ThreadHistoryModal::ConfirmRename(ThreadHistoryDTO row) {
    if (IsRenameInvalid()) co_return;
    const auto self = shared_from_this();
    renaming_ = true;
    StateHasChanged();
    try {
        co_await OnRename.InvokeAsync(std::pair<int, std::string>(row.ThreadId, EditTitle));
    } catch (...) {
        // The editor stays open with the draft intact after a failure, so the member can save
        // again.
        renaming_ = false;
        StateHasChanged();
        throw;
    }
    renaming_ = false;
    EditingThreadId.reset();
    EditTitle.clear();
    StateHasChanged();
}

Runtime::Task<> ThreadHistoryModal::HandleDelete(ThreadHistoryDTO row) {
    const auto self = shared_from_this();
    // Makes RenderRow show progress instead of this row's menu. The row itself stays until the
    // parent takes it out of the list.
    deletingThreadId_ = row.ThreadId;
    StateHasChanged();
    try {
        co_await OnDelete.InvokeAsync(row);
    } catch (...) {
        deletingThreadId_.reset();
        StateHasChanged();
        throw;
    }
    deletingThreadId_.reset();
    StateHasChanged();
}

// The dialog is closed before the parent hears of the choice; if closing throws, the selection is
// not reported.
Runtime::Task<> ThreadHistoryModal::HandleThreadSelectionClick(ThreadHistoryDTO row) {
    co_await HideAsync();
    co_await OnThreadSelected.InvokeAsync(row);
}

std::string ThreadHistoryModal::GetGroupLabel(const DateTime& date) const {
    // Both sides are cut to whole UTC days. With today at 10 May, 9 May is yesterday, 3 to 8 May
    // fall under the last seven days, and 2 May is older.
    const DateTime today = UtcNow().Date();
    const DateTime day = date.Date();
    const auto oneDay = DateTime::Duration(DateTime::TicksPerDay);
    if (day == today) return Text("History.Today");
    if (day == today - oneDay) return Text("History.Yesterday");
    if (day >= today - oneDay * 7) return Text("History.Last7Days");
    return Text("History.Older");
}

// Picks the unit by age and rounds down: 90 minutes gives 1 hour, 47.9 hours gives 47 hours, and
// 50 hours gives 2 days.
std::string ThreadHistoryModal::FormatRelativeTime(const DateTime& time) const {
    const auto ticks = static_cast<double>((UtcNow() - time).count());
    const double minutes = ticks / static_cast<double>(DateTime::TicksPerMinute);
    const double hours = minutes / 60.0;
    const double days = ticks / static_cast<double>(DateTime::TicksPerDay);
    const auto whole = [](double value) {
        return Velmora::Components::CultureFormat::FormatInteger(
            static_cast<std::int64_t>(std::floor(value)));
    };
    // A time slightly ahead of the clock gives negative minutes and also lands here.
    if (minutes < 1) return Text("History.JustNow");
    if (hours < 1) return (*Loc)("History.MinutesAgo", whole(minutes));
    if (hours < 48) return (*Loc)("History.HoursAgo", whole(hours));
    if (days <= 7) return (*Loc)("History.DaysAgo", whole(days));
    // Past seven days the calendar date is shown. The value is marked as UTC first so that the
    // conversion to local time starts from the right zone.
    return Velmora::Components::CultureFormat::FormatDate(
        time.SpecifyKind(Runtime::DateTimeKind::Utc).ToLocalTime(), OlderDatePattern);
}

std::vector<std::pair<std::string, ThreadHistoryModal::Rows>> ThreadHistoryModal::GroupedThreads()
    const {
    // A present but empty result list still counts as the source; falling back to History would
    // show rows that do not match the query.
    const Rows* source = searchResults_ ? &*searchResults_ : History.get();
    std::vector<std::pair<std::string, Rows>> groups;
    if (source == nullptr) return groups;
    for (const auto& row : *source) {
        const std::string label = GetGroupLabel(row.LastUpdated);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& entry) { return entry.first == label; });
        // Inserting may reallocate the vector, so the iterator is taken anew from the result.
        if (group == groups.end()) group = groups.insert(groups.end(), {label, {}});
        group->second.push_back(row);
    }
    const auto newer = [](const ThreadHistoryDTO& a, const ThreadHistoryDTO& b) {
        return a.LastUpdated > b.LastUpdated;
    };
    // Rows are sorted before groups because the group order below reads each front row as the
    // newest. A group is created together with its first row, so front() exists.
    for (auto& [label, rows] : groups) std::stable_sort(rows.begin(), rows.end(), newer);
    std::stable_sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        return newer(a.second.front(), b.second.front());
    });
    return groups;
}

void ThreadHistoryModal::BuildRenderTree(RenderTreeBuilder& b) {
    const std::string titleId = ModalId + "-title";
    b.Element("dialog",
              {{"id", ModalId}, {"class", "thread-history modal"}, {"aria-labelledby", titleId}},
              [&] {
                  b.Element("div", {{"class", "thread-history__frame"}}, [&] {
                      b.Element("header", {{"class", "thread-history__header"}}, [&] {
                          b.Element("h2", {{"class", "thread-history__title"}, {"id", titleId}},
                                    Text("History.Title"));
                          b.Element("button",
                                    {{"type", "button"},
                                     {"class", "thread-history__close"},
                                     {DismissAttribute, DismissValue},
                                     {"aria-label", Text("Common.Close")}},
                                    [&] { Icon::Draw(b, Icons::Close); });
                      });
                      b.Element("div", {{"class", "thread-history__body"}}, [&] {
                          // Loading wins over the empty text, and the search field appears only
                          // once History has rows.
                          if (IsLoading)
                              b.Component<UI::Shared::Components::LoadingSpinner>();
                          else if (!History || History->empty())
                              b.Element("p", {{"class", "thread-history__empty"}},
                                        Text("History.NoHistory"));
                          else
                              RenderBrowsing(b);
                      });
                  });
              });
}

void ThreadHistoryModal::RenderSearchRow(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "thread-history__search"}}, [&] {
        b.Element("input",
                  {{"type", "search"},
                   {"class", "thread-history__search-input"},
                   {"placeholder", Text("History.SearchPlaceholder")},
                   {"value", searchQuery_}},
                  [&] {
                      b.OnInput([this](const Velmora::Components::ChangeEventArgs& e) {
                          return OnSearchInputChanged(e);
                      });
                  });
        // The progress mark and the clear button share one place, so clearing by button waits
        // until the search has ended.
        if (searching_)
            b.Markup(ProgressMarkup);
        else if (!searchQuery_.empty())
            b.Element("button",
                      {{"type", "button"},
                       {"class", "thread-history__search-clear"},
                       {"aria-label", Text("Common.Close")}},
                      [&] {
                          b.OnClick([this] { return ClearSearch(); });
                          Icon::Draw(b, Icons::Close);
                      });
    });
}

void ThreadHistoryModal::RenderBrowsing(RenderTreeBuilder& b) {
    RenderSearchRow(b);
    const auto groups = GroupedThreads();
    if (groups.empty() && !searching_)
        b.Element("p", {{"class", "thread-history__no-results"}}, Text("History.NoResults"));
    for (const auto& [label, rows] : groups) {
        // Groups are keyed by label and rows by thread id, so that a redraw can match them by
        // identity when their order changes.
        b.Key(label).Element("section", {{"class", "thread-history__group"}}, [&] {
            b.Element("h3", {{"class", "thread-history__group-label"}}, label);
            for (const auto& row : rows) {
                b.Key(row.ThreadId).Element("div", {{"class", "thread-history__row"}}, [&] {
                    if (EditingThreadId == row.ThreadId)
                        RenderEditor(b, row);
                    else
                        RenderRow(b, row);
                });
            }
        });
    }
    if (ShowLoadMore())
        b.Element("button",
                  {{"type", "button"},
                   {"class", "thread-history__load-more"},
                   {"disabled", loadingMore_}},
                  [&] {
                      b.OnClick([this] { return LoadMore(); });
                      if (loadingMore_) b.Markup(ProgressMarkup);
                      b.Text(Text("History.LoadMore"));
                  });
}

void ThreadHistoryModal::RenderRow(RenderTreeBuilder& b, const ThreadHistoryDTO& row) {
    b.Element(
        "div",
        {{"class", "thread-history__open"},
         {"role", "button"},
         {"tabindex", "0"},
         {"data-thread-id", std::to_string(row.ThreadId)}},
        [&] {
            // The row is captured by value: it belongs to the groups built for this draw, which
            // are gone by the time of a click.
            b.OnClick([this, row] { return HandleThreadSelectionClick(row); });
            b.Element("span", {{"class", "thread-history__row-title"}}, row.Title);
            b.Element("span", {{"class", "thread-history__row-time"}},
                      FormatRelativeTime(row.LastUpdated));
            if (DataTransfer->ThreadId == row.ThreadId)
                b.Element("span", {{"class", "thread-history__current"}}, Text("History.Current"));
            if (row.MatchSnippet && !row.MatchSnippet->empty())
                b.Element("span", {{"class", "thread-history__snippet"}}, *row.MatchSnippet);
        });
    // Returning here leaves out the menu, so neither rename nor a second delete can be started
    // from this row while its deletion runs.
    if (deletingThreadId_ == row.ThreadId) {
        b.Markup(ProgressMarkup);
        return;
    }
    // The row's menu: the page opens and closes it (data-toggle), C++ only draws it closed.
    b.Element("div", {{"class", "thread-history__menu"}}, [&] {
        b.Element("button",
                  {{"type", "button"},
                   {"class", "thread-history__menu-toggle"},
                   {"data-toggle", "dropdown"},
                   {"aria-haspopup", "menu"},
                   {"aria-expanded", "false"},
                   {"aria-label", Text("History.Actions")},
                   {"title", Text("History.Actions")}},
                  [&] { Icon::Draw(b, Icons::More); });
        b.Element(
            "div",
            {{"class", "thread-history__menu-items popover popover--end"},
             {"role", "menu"},
             {"hidden", true}},
            [&] {
                b.Element("button",
                          {{"type", "button"},
                           {"role", "menuitem"},
                           {"class", "thread-history__rename popover__item"}},
                          [&] {
                              b.OnClick([this, row] { StartRename(row); });
                              Icon::Draw(b, Icons::Rename);
                              b.Text(Text("History.Rename"));
                          });
                b.Element(
                    "button",
                    {{"type", "button"},
                     {"role", "menuitem"},
                     {"class", "thread-history__delete popover__item popover__item--destructive"}},
                    [&] {
                        b.OnClick([this, row] { return HandleDelete(row); });
                        Icon::Draw(b, Icons::Delete);
                        b.Text(Text("History.Delete"));
                    });
            });
    });
}

void ThreadHistoryModal::RenderEditor(RenderTreeBuilder& b, const ThreadHistoryDTO& row) {
    b.Element("input",
              {{"type", "text"},
               {"class", "thread-history__rename-input"},
               {"placeholder", Text("History.RenamePlaceholder")},
               {"value", EditTitle}},
              [&] {
                  // The draft follows the change event, which browsers raise when an edit is
                  // committed rather than at each key, so the invalid-title message is judged then
                  // too.
                  b.OnChange([this](const Velmora::Components::ChangeEventArgs& e) {
                      EditTitle = ChangeText(e);
                  });
              });
    // Disabled while a save runs, so a second click does not send the same rename again.
    b.Element(
        "button",
        {{"type", "button"}, {"class", "thread-history__rename-save"}, {"disabled", renaming_}},
        [&] {
            b.OnClick([this, row] { return ConfirmRename(row); });
            if (renaming_)
                b.Markup(ProgressMarkup);
            else
                b.Text(Text("History.Save"));
        });
    b.Element("button", {{"type", "button"}, {"class", "thread-history__rename-cancel"}}, [&] {
        b.OnClick([this] { CancelRename(); });
        b.Text(Text("Common.Cancel"));
    });
    if (IsRenameInvalid())
        b.Element("p", {{"class", "thread-history__invalid"}}, Text("History.InvalidTitle"));
}

}  // namespace Velmora::UI::Shared::Components::Chat
