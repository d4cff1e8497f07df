/*
 * Drives the thread history dialog through a rendered page with a fixed clock and recording
 * callbacks. A test shows the dialog with some rows, types or clicks, moves the page's time
 * forward, and then checks the visible titles and the recorded calls. Searches stay open until the
 * test completes them, so it decides in which order answers arrive. The row list is shared with
 * the dialog, which lets a deletion made by the callback show up on the page.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "runtime/tasks/TaskCanceledException.h"
#include "runtime/tasks/TaskCompletionSource.h"
#include "ui/answers/AnswersFixture.h"
#include "ui/answers/ThreadHistoryModal.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {
namespace {

using namespace std::chrono_literals;
using Runtime::DateTime;
using Velmora::Shared::Models::Chat::PaginatedThreadHistory;
using Velmora::Shared::Models::Chat::ThreadHistoryDTO;

// Noon leaves room on both sides: an hour earlier and a minute later are still the same day, so
// the Today cases do not touch midnight.
const DateTime Now(2026, 3, 10, 12, 0, 0, 0, Runtime::DateTimeKind::Utc);

// Hours and minutes convert to seconds implicitly, so callers can write 47h + 59min; the cast then
// changes the seconds to the tick type of DateTime.
DateTime Ago(std::chrono::seconds amount) {
    return Now - std::chrono::duration_cast<DateTime::Duration>(amount);
}

ThreadHistoryDTO Row(int id, DateTime updated, std::string title = "Thread") {
    ThreadHistoryDTO row;
    row.ThreadId = id;
    row.Title = std::move(title);
    row.LastUpdated = updated;
    return row;
}

// The dialog with callbacks that record what it asks of the chat; searches are answered by the
// test through held completion sources.
class ThreadHistoryModalTest : public Answers::Testing::AnswersFixture {
protected:
    // Renders the dialog with every callback wired to the fixture's records. Call it before the
    // other helpers, which rely on the rendered page and on the searches it collects.
    std::shared_ptr<ThreadHistoryModal> Show(ThreadHistoryModal::Rows rows, bool hasMore = false) {
        history = std::make_shared<ThreadHistoryModal::Rows>(std::move(rows));
        return page->Render<ThreadHistoryModal>([&](ThreadHistoryModal& modal) {
            modal.UtcNow = [] { return Now; };
            // Shares the list instead of copying it, so the rows erased in OnDelete also disappear
            // for the dialog.
            modal.History = history;
            modal.HasMoreHistory = hasMore;
            modal.OnSearch = [this](std::string query, int offset) {
                searches.emplace_back(std::move(query), offset);
                // Each call gets its own source, so the index in pending matches the index in
                // searches, and the returned task stays incomplete until the test settles it.
                pending.emplace_back();
                return pending.back().Task();
            };
            modal.OnLoadMoreHistory = Velmora::Components::EventCallback<>([this] {
                ++historyPagesAsked;
                return Runtime::CompletedTask();
            });
            modal.OnRename = Velmora::Components::EventCallback<std::pair<int, std::string>>(
                [this](const std::pair<int, std::string>& rename) {
                    renames.push_back(rename);
                    return Runtime::CompletedTask();
                });
            modal.OnDelete = Velmora::Components::EventCallback<ThreadHistoryDTO>(
                [this](const ThreadHistoryDTO& row) {
                    deleted.push_back(row.ThreadId);
                    // Plays the chat's part in a deletion: the dialog only reports the row, and
                    // the owner of the list removes it.
                    std::erase_if(*history,
                                  [&](const auto& r) { return r.ThreadId == row.ThreadId; });
                    return Runtime::CompletedTask();
                });
            modal.OnThreadSelected = Velmora::Components::EventCallback<ThreadHistoryDTO>(
                [this](const ThreadHistoryDTO& row) {
                    selected.push_back(row.ThreadId);
                    // Counts the hide calls made up to this moment, which turns the order of
                    // hiding and selecting into a number a test can compare.
                    selectedAfterHides = js->CallsTo(Names::ScriptFunctions::HideDialog).size();
                    return Runtime::CompletedTask();
                });
        });
    }

    // Only raises the input event. The search waits for a pause in typing, so a test has to
    // advance the time before it expects a query.
    void Type(const std::string& text) {
        page->Input(page->Find(".thread-history__search-input"), text);
    }

    // Completes the search with that index, in any order the test likes, and then runs the page
    // until idle so that the new rows are rendered before the next check. An index without a
    // search makes at() throw.
    void Answer(std::size_t search, std::vector<ThreadHistoryDTO> items, bool hasMore = false) {
        PaginatedThreadHistory result;
        result.Items = std::move(items);
        result.HasMore = hasMore;
        pending.at(search).TrySetResult(std::move(result));
        page->RunUntilIdle();
    }

    // Titles come in page order across all groups, so comparing the list also checks the sorting.
    std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        for (const auto* node : page->FindAll(".thread-history__row-title"))
            titles.push_back(node->TextContent());
        return titles;
    }

    std::shared_ptr<ThreadHistoryModal::Rows> history;
    std::vector<std::pair<std::string, int>> searches;
    // Adding to the end of a deque does not move its existing elements, so sources already handed
    // out stay where they are.
    std::deque<Runtime::TaskCompletionSource<PaginatedThreadHistory>> pending;
    int historyPagesAsked = 0;
    std::vector<std::pair<int, std::string>> renames;
    std::vector<int> deleted;
    std::vector<int> selected;
    std::size_t selectedAfterHides = 0;
};

// The group and the age change at different moments. At 7 days and a second the age has already
// turned into a date while the group is still Last 7 days; the group becomes Older in the 8 days
// row. Hours are counted up to 47 and days from 48 hours on, and times in the future read Just
// now.
TEST_F(ThreadHistoryModalTest, GroupsAndAgesFollowTheClock) {
    auto modal = Show({});
    struct Case {
        const char* name;
        DateTime updated;
        const char* group;
        std::string age;
    };
    const Case cases[] = {
        {"one minute ahead", Now + DateTime::Duration(DateTime::TicksPerMinute), "Today",
         "Just now"},
        {"a day ahead", Now + DateTime::Duration(DateTime::TicksPerDay), "Last 7 days", "Just now"},
        {"59 seconds", Ago(59s), "Today", "Just now"},
        {"exactly an hour", Ago(60min), "Today", "1 h ago"},
        {"47 h 59 min", Ago(47h + 59min), "Last 7 days", "47 h ago"},
        {"48 hours", Ago(48h), "Last 7 days", "2 days ago"},
        {"6 days 23 hours", Ago(6 * 24h + 23h), "Last 7 days", "6 days ago"},
        {"exactly 7 days", Ago(7 * 24h), "Last 7 days", "7 days ago"},
        {"7 days and a second", Ago(7 * 24h + 1s), "Last 7 days", ""},
        {"8 days", Ago(8 * 24h), "Older", ""},
        {"yesterday", Ago(24h), "Yesterday", "24 h ago"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modal->GetGroupLabel(c.updated), c.group) << c.name;
        const std::string age = modal->FormatRelativeTime(c.updated);
        // An empty age stands for a date. Its exact format is left open, and the check only
        // requires that it is not a relative age.
        if (c.age.empty())
            EXPECT_EQ(age.find("ago"), std::string::npos) << c.name << ": " << age;  // a date
        else
            EXPECT_EQ(age, c.age) << c.name;
    }
}

// The rows go in unsorted, so the order on the page must come from the dialog. No row falls into
// Last 7 days, and that label must then be absent.
TEST_F(ThreadHistoryModalTest, ShowsGroupsNewestFirst) {
    Show({Row(1, Ago(9 * 24h), "old"), Row(2, Ago(2h), "today early"),
          Row(3, Ago(30 * 24h), "older"), Row(4, Ago(1h), "today late"),
          Row(5, Ago(25h), "yesterday")});
    std::vector<std::string> labels;
    for (const auto* node : page->FindAll(".thread-history__group-label"))
        labels.push_back(node->TextContent());
    EXPECT_EQ(labels, (std::vector<std::string>{"Today", "Yesterday", "Older"}));
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"today late", "today early", "yesterday", "old", "older"}));
}

TEST_F(ThreadHistoryModalTest, SearchesAfterAPauseAndDropsSupersededAnswers) {
    Show({Row(1, Ago(1h), "history row")});
    // Two characters are too few: even after 400 ms no search starts and the history stays
    // visible. The next test shows that three are enough.
    Type("ab");
    page->AdvanceTime(400ms);
    EXPECT_TRUE(searches.empty());
    EXPECT_EQ(Titles(), std::vector<std::string>{"history row"});

    Type("abc");
    page->AdvanceTime(200ms);
    // Typing restarts the 300 ms pause. Had the timer of "abc" kept running, it would have fired
    // 100 ms into the next step and the search list would not be empty.
    Type("abcd");  // within the pause: only this query goes out
    page->AdvanceTime(299ms);
    EXPECT_TRUE(searches.empty());
    page->AdvanceTime(1ms);
    ASSERT_EQ(searches, (std::vector<std::pair<std::string, int>>{{"abcd", 0}}));

    Type("abcde");  // the answer for "abcd" is now stale
    page->AdvanceTime(300ms);
    ASSERT_EQ(searches.size(), 2u);
    // The newer search is answered first and the older one after it, so a dialog that simply
    // showed the latest arrival would end up with the stale hit.
    Answer(1, {Row(7, Ago(1h), "newer hit")});
    Answer(0, {Row(8, Ago(1h), "stale hit")});
    EXPECT_EQ(Titles(), std::vector<std::string>{"newer hit"});

    // Clearing brings the history back at once, without waiting for the pause and without another
    // search.
    page->Click(page->Find(".thread-history__search-clear"));
    EXPECT_EQ(Titles(), std::vector<std::string>{"history row"});
    EXPECT_EQ(searches.size(), 2u);
}

TEST_F(ThreadHistoryModalTest, EmptySearchShowsNoResultsAndReopeningResets) {
    auto modal = Show({Row(1, Ago(1h), "history row")});
    Type("zzz");
    page->AdvanceTime(300ms);
    Answer(0, {});
    EXPECT_NE(page->TryFind(".thread-history__no-results"), nullptr);
    EXPECT_TRUE(Titles().empty());

    // ShowAsync has to run on the page's dispatcher, and the test pumps that dispatcher for at
    // most 5 seconds until the call completes. The lambda holds its own reference to the dialog
    // meanwhile.
    page->Dispatcher().RunUntilComplete(modal->InvokeAsync([modal] { return modal->ShowAsync(); }),
                                        5s);
    page->RunUntilIdle();
    EXPECT_EQ(Titles(), std::vector<std::string>{"history row"});
    EXPECT_EQ(page->Find(".thread-history__search-input").GetAttribute("value").value_or(""), "");
    // Exactly one call shows that rendering alone did not open the dialog; only ShowAsync did.
    const auto shows = js->CallsTo(Names::ScriptFunctions::ShowDialog);
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].Argument<std::string>(0), ThreadHistoryModal::DefaultModalId);
}

// The same button serves both modes: over the history it raises OnLoadMoreHistory, over search
// results it repeats the query with a higher offset.
TEST_F(ThreadHistoryModalTest, LoadsMorePagesOfTheModeShown) {
    Show({Row(1, Ago(1h))}, /*hasMore=*/true);
    page->Click(page->Find(".thread-history__load-more"));
    EXPECT_EQ(historyPagesAsked, 1);

    Type("dose");
    page->AdvanceTime(300ms);
    Answer(0, {Row(2, Ago(1h), "hit 1")}, /*hasMore=*/true);
    // The counter is also the index of the search to answer, since index 0 was the first page. The
    // last round reports no more results, which must remove the button.
    for (int page_ = 1; page_ <= 3; ++page_) {
        page->Click(page->Find(".thread-history__load-more"));
        Answer(page_, {Row(2 + page_, Ago(2h), "hit " + std::to_string(page_ + 1))}, page_ < 3);
    }
    // The offset grows by a page size of 20, not by the rows received: each answer here holds one
    // row, yet the offsets are 20, 40 and 60.
    EXPECT_EQ(searches, (std::vector<std::pair<std::string, int>>{
                            {"dose", 0}, {"dose", 20}, {"dose", 40}, {"dose", 60}}));
    EXPECT_EQ(Titles().size(), 4u);
    EXPECT_EQ(page->TryFind(".thread-history__load-more"), nullptr);
    EXPECT_EQ(historyPagesAsked, 1);
}

// A newer search takes over while "more results" are on their way: the chat refuses the older
// page as superseded, which is no error.
TEST_F(ThreadHistoryModalTest, ASupersededPageOfMoreResultsIsNoError) {
    Show({Row(1, Ago(1h))});
    Type("dose");
    page->AdvanceTime(300ms);
    Answer(0, {Row(2, Ago(1h), "hit 1")}, /*hasMore=*/true);
    page->Click(page->Find(".thread-history__load-more"));
    Type("doses");
    page->AdvanceTime(300ms);
    ASSERT_EQ(searches.size(), 3u);
    // Settled directly because Answer can only deliver results. Index 1 is the request for more
    // results, between the first "dose" search and the one for "doses".
    pending.at(1).TrySetException(std::make_exception_ptr(Runtime::TaskCanceledException()));
    page->RunUntilIdle();
    Answer(2, {Row(3, Ago(1h), "newer hit")});
    EXPECT_TRUE(page->Errors().empty());
    EXPECT_EQ(Titles(), std::vector<std::string>{"newer hit"});
    EXPECT_EQ(page->TryFind(".thread-history__load-more"), nullptr);
}

TEST_F(ThreadHistoryModalTest, RenamesDeletesAndReopens) {
    auto modal = Show({Row(1, Ago(1h), "first"), Row(2, Ago(2h), "second")});
    auto renameButtons = page->FindAll(".thread-history__rename");
    page->Click(*renameButtons[0]);
    // Looked up again because the first row gave up its rename button when its editing began, so
    // index 0 is now the second row. Starting there must end the first edit, leaving a single
    // input.
    page->Click(*page->FindAll(".thread-history__rename")[0]);  // the other row's menu now
    EXPECT_EQ(modal->EditingThreadId, 2);
    EXPECT_EQ(page->FindAll(".thread-history__rename-input").size(), 1u);

    // A title of spaces only is refused in the dialog: the message appears and the callback is not
    // called.
    page->Change(page->Find(".thread-history__rename-input"), std::string("   "));
    page->Click(page->Find(".thread-history__rename-save"));
    EXPECT_TRUE(renames.empty());
    EXPECT_NE(page->TryFind(".thread-history__invalid"), nullptr);

    // Leading spaces in an otherwise valid title are passed on as typed, without trimming.
    page->Change(page->Find(".thread-history__rename-input"), std::string("  spaced title"));
    page->Click(page->Find(".thread-history__rename-save"));
    EXPECT_EQ(renames, (std::vector<std::pair<int, std::string>>{{2, "  spaced title"}}));
    EXPECT_EQ(page->TryFind(".thread-history__rename-input"), nullptr);

    // The callback for renaming only records, so the remaining row still carries its old title
    // after this deletion.
    page->Click(*page->FindAll(".thread-history__delete")[0]);
    EXPECT_EQ(deleted, std::vector<int>{1});
    EXPECT_EQ(Titles(), std::vector<std::string>{"second"});

    page->Click(page->Find(".thread-history__open"));
    EXPECT_EQ(selected, std::vector<int>{2});
    EXPECT_EQ(selectedAfterHides, 1u);  // hidden before the thread loads
}

}  // namespace
}  // namespace Velmora::UI::Shared::Components::Chat
