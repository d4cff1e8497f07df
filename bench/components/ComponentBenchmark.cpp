// The renderer alone (the page is a null page that applies nothing and acknowledges at once):
// the operations of the well-known JS framework benchmark, with the patch bytes each sends, and
// streamed text deltas into the last of 50 chat messages at two answer lengths, with the answer
// written from an append-only text (as the message item does) and, for comparison, as a plain
// string.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "components/AppendOnlyText.h"
#include "components/ComponentBase.h"
#include "components/Renderer.h"
#include "components/testing/NullPageTransport.h"
#include "runtime/tasks/RunLoopDispatcher.h"

namespace {

using namespace Velmora::Components;
using Velmora::Components::Testing::NullPageTransport;
using Velmora::Runtime::RunLoopDispatcher;

struct RowData {
    int Id;
    std::string Label;
};

// The benchmark's table: keyed rows with a select link and a remove link each.
class BenchTable : public ComponentBase {
public:
    std::vector<RowData> Rows;
    // Zero selects no row, because RowFactory numbers its rows from 1.
    int Selected = 0;

    // Rows and Selected are plain fields, so changing them renders nothing by itself. Callers
    // change the fields first and then call this.
    void Update() { StateHasChanged(); }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("table", {{"class", "table table-hover table-striped test-data"}}, [&] {
            b.Element("tbody", [&] {
                for (const auto& row : Rows) {
                    // The click handlers outlive this loop and capture the id by value. A captured
                    // reference to the row would dangle once Rows is replaced or erased from.
                    int id = row.Id;
                    // The key ties a table row to its data rather than to its position, so rows
                    // can be matched by id after a swap, a removal or an append.
                    b.Key(id).Element("tr", {{"class", id == Selected ? "danger" : ""}}, [&] {
                        b.Element("td", {{"class", "col-md-1"}}, std::to_string(id));
                        b.Element("td", {{"class", "col-md-4"}}, [&] {
                            b.Element("a", [&] {
                                b.OnClick([this, id] { Selected = id; });
                                b.Text(row.Label);
                            });
                        });
                        b.Element("td", {{"class", "col-md-1"}}, [&] {
                            b.Element("a", [&] {
                                b.OnClick([this, id] {
                                    // Finds the row by id, since a position captured at render
                                    // time would be wrong after an earlier row had been removed.
                                    std::erase_if(Rows, [id](auto& r) { return r.Id == id; });
                                });
                                b.Element("span", {{"class", "glyphicon glyphicon-remove"},
                                                   {"aria-hidden", "true"}});
                            });
                        });
                        b.Element("td", {{"class", "col-md-6"}});
                    });
                }
            });
        });
    }
};

// Makes rows whose ids go on counting across calls: a first Make(1000) gives 1 to 1000, the next
// 1001 to 2000. A table filled by a new call therefore shares no key with the rows before it.
class RowFactory {
public:
    std::vector<RowData> Make(int count) {
        static const char* const kAdjectives[] = {"pretty", "large",  "big",   "small",
                                                  "tall",   "short",  "long",  "handsome",
                                                  "plain",  "quaint", "clean", "elegant"};
        static const char* const kColours[] = {"red",  "yellow", "blue",  "green",
                                               "pink", "brown",  "purple"};
        static const char* const kNouns[] = {"table", "chair", "house", "bbq",
                                             "desk",  "car",   "pony",  "cookie"};
        std::vector<RowData> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The word lists allow 12 * 7 * 8 = 672 different labels, so 1,000 rows must repeat
            // some. Only the id identifies a row.
            rows.push_back(
                {nextId_++, std::string(kAdjectives[random_() % std::size(kAdjectives)]) + " " +
                                kColours[random_() % std::size(kColours)] + " " +
                                kNouns[random_() % std::size(kNouns)]});
        }
        return rows;
    }

private:
    // The fixed seed gives each new factory the same sequence of random numbers, so runs of one
    // build work on the same labels.
    std::mt19937 random_{42};
    int nextId_ = 1;
};

// The order of the members matters: the renderer is built from the dispatcher and the page, and
// the table from the renderer. Members are initialised in the order declared and destroyed in
// reverse, so the dispatcher and the page outlive the renderer.
struct TableFixture {
    RunLoopDispatcher dispatcher;
    NullPageTransport page;
    Renderer renderer{dispatcher, page};
    std::shared_ptr<BenchTable> table = renderer.AddRootComponent<BenchTable>();
    RowFactory factory;

    void Set(std::vector<RowData> rows) {
        table->Rows = std::move(rows);
        table->Update();
    }
};

// Runs `prepare` untimed and `operation` timed; reports the patch bytes of the operation.
template <class Prepare, class Operation>
void RunTableOperation(benchmark::State& state, Prepare prepare, Operation operation) {
    // One fixture serves all iterations, so prepare has to bring the table back to its starting
    // rows each time. The id counter and Selected carry over.
    TableFixture fixture;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(fixture);
        // Reset after prepare, so that the bytes of its own render are not counted as the
        // operation's.
        fixture.page.ResetCounters();
        state.ResumeTiming();
        operation(fixture);
        state.PauseTiming();
        // Read right after the operation, without running the dispatcher, so it holds what was
        // sent during the call itself. Each iteration overwrites it, and the last one is reported.
        bytes = fixture.page.BytesSent();
        state.ResumeTiming();
    }
    state.counters["patch_bytes"] = static_cast<double>(bytes);
}

// Emptying the table beforehand keeps the removal of the previous iteration's rows out of the
// timing. Making the row data is timed along with rendering it.
void Create1000(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set({}); },
        [](TableFixture& f) { f.Set(f.factory.Make(1000)); });
}
// Old and new rows have no id in common, so no existing row can be matched by key and the whole
// table body is exchanged.
void ReplaceAll(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set(f.factory.Make(1000)); },
        [](TableFixture& f) { f.Set(f.factory.Make(1000)); });
}
// Fresh rows for each iteration keep the labels from growing by another suffix every time.
void UpdateEvery10th(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set(f.factory.Make(1000)); },
        [](TableFixture& f) {
            // Touches rows 0, 10, and so on up to 990, which is 100 of the 1,000, but the table
            // component builds all its rows again for it.
            for (std::size_t i = 0; i < f.table->Rows.size(); i += 10)
                f.table->Rows[i].Label += " !!!";
            f.table->Update();
        });
}
void SelectRow(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set(f.factory.Make(1000)); },
        [](TableFixture& f) {
            // Selected still holds an id from the previous iteration, which matches none of the
            // fresh rows. Each iteration therefore measures one row gaining the class, never
            // another one losing it.
            f.table->Selected = f.table->Rows[500].Id;
            f.table->Update();
        });
}
void SwapRows(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set(f.factory.Make(1000)); },
        [](TableFixture& f) {
            // Exchanges the second row and the last but one. The 996 rows between them keep their
            // places, so the cost depends on how keyed rows are moved.
            std::swap(f.table->Rows[1], f.table->Rows[998]);
            f.table->Update();
        });
}
void RemoveRow(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set(f.factory.Make(1000)); },
        [](TableFixture& f) {
            // The 499 rows after the removed one move up by one position while their keys stay the
            // same.
            f.table->Rows.erase(f.table->Rows.begin() + 500);
            f.table->Update();
        });
}
void Create10000(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set({}); },
        [](TableFixture& f) { f.Set(f.factory.Make(10000)); });
}
void Append1000(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set(f.factory.Make(1000)); },
        [](TableFixture& f) {
            // Making and copying the new rows is timed too. The first 1,000 rows keep their keys
            // and contents, so only the added ones are new to the page.
            auto more = f.factory.Make(1000);
            f.table->Rows.insert(f.table->Rows.end(), more.begin(), more.end());
            f.table->Update();
        });
}
void Clear1000(benchmark::State& state) {
    RunTableOperation(
        state, [](TableFixture& f) { f.Set(f.factory.Make(1000)); },
        [](TableFixture& f) { f.Set({}); });
}

BENCHMARK(Create1000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplaceAll)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateEvery10th)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectRow)->Unit(benchmark::kMillisecond);
BENCHMARK(SwapRows)->Unit(benchmark::kMillisecond);
BENCHMARK(RemoveRow)->Unit(benchmark::kMillisecond);
BENCHMARK(Create10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Append1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Clear1000)->Unit(benchmark::kMillisecond);

// Streaming: a chat of 50 messages, each shown by its own item; only the item of the answer in
// progress renders again for a delta, with the answer text in the Markdown element's attribute.
// The answer in progress is either an append-only text (the renderer keeps a reference to it and
// sends the new suffix) or a plain string (copied into the render tree and compared with the
// previous value on every render).
enum class AnswerForm { AppendOnly, PlainString };

// Finished messages show Text. The answer in progress shows Streamed or Text, depending on the
// form its item is given.
struct Message {
    std::string Text;
    int Id = 0;
    AppendOnlyText Streamed;  // the answer in progress in the append-only form
};

class MessageItem : public ComponentBase {
public:
    std::shared_ptr<Message> Item;
    bool InProgress = false;
    AnswerForm Form = AnswerForm::AppendOnly;

    // Asks for a render of this item alone, through InvokeAsync, and does not wait for the result.
    // The message must already hold the new text when this is called.
    void NotifyChanged() {
        auto rendered = InvokeAsync([this] { StateHasChanged(); });
    }

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        // Both branches are wrapped in AttributeValue because the two texts have different types
        // and a conditional expression needs a common one. A finished message takes Text in either
        // form.
        AttributeValue text = InProgress && Form == AnswerForm::AppendOnly
                                  ? AttributeValue(Item->Streamed)
                                  : AttributeValue(Item->Text);
        b.Element("div", {{"class", "message message--assistant"}}, [&] {
            b.Element("div", {{"class", "message__header"}}, [&] {
                b.Element("span", {{"class", InProgress ? "avatar avatar--busy" : "avatar"}});
                b.Element("span", {{"class", "message__label"}}, "Assistant");
            });
            b.Element("div", {{"class", "message__body"}}, [&] {
                b.Element("velmora-markdown", {{"text", text},
                                               {"streaming", InProgress ? "true" : "false"},
                                               {"message-id", Item->Id}});
                // The answer in progress has no action buttons, so a delta's render does not build
                // them. The 49 finished messages have four each, every one with its own click
                // handler.
                if (!InProgress) {
                    b.Element("div", {{"class", "actions"}}, [&] {
                        for (const char* action : {"up", "down", "copy", "export"}) {
                            b.Element("button", {{"class", action}}, [&] { b.OnClick([] {}); });
                        }
                    });
                }
            });
        });
    }
};

class StreamChat : public ComponentBase {
public:
    std::vector<std::shared_ptr<Message>> Messages;
    // Set while the chat renders, so it is null until the first render has run. StreamDeltas uses
    // it only after that.
    std::shared_ptr<MessageItem> Last;
    AnswerForm Form = AnswerForm::AppendOnly;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.Element("div", {{"class", "chat"}}, [&] {
            for (std::size_t i = 0; i < Messages.size(); ++i) {
                // Keyed by the message object, so an item stays with its message. The parameters
                // are set from here each time the chat itself renders.
                auto item = b.Key(Messages[i]).Component<MessageItem>([&](MessageItem& m) {
                    m.Item = Messages[i];
                    m.InProgress = i + 1 == Messages.size();
                    m.Form = Form;
                });
                if (i + 1 == Messages.size()) Last = item;
            }
        });
    }
};

struct StreamResult {
    double SecondsPerDelta;
    double BytesPerDelta;
};

// Times deltas into the last of 50 messages, notifying only that message's item, so the chat
// component is not asked to build its list again. The deltas must be above zero, as the totals are
// divided by them.
StreamResult StreamDeltas(AnswerForm form, std::size_t answerLength, int deltas) {
    RunLoopDispatcher dispatcher;
    NullPageTransport page;
    Renderer renderer(dispatcher, page);
    auto chat = renderer.AddRootComponent<StreamChat>([&](StreamChat& c) {
        for (int i = 0; i < 50; ++i) {
            // All 50 start with the same 400 characters. The last one's text is replaced below in
            // the plain form; in the append-only form it stays but is not shown, because the item
            // reads Streamed while in progress.
            c.Messages.push_back(
                std::make_shared<Message>(Message{std::string(400, 'm'), i + 1, {}}));
        }
        c.Form = form;
        if (form == AnswerForm::AppendOnly) {
            c.Messages.back()->Streamed = AppendOnlyText(std::string(answerLength, 'a'));
        } else {
            c.Messages.back()->Text = std::string(answerLength, 'a');
        }
    });
    // Completes the first render before the counters are reset and the clock starts, so sending
    // the whole starting answer is not charged to the deltas.
    dispatcher.RunUntilIdle();
    auto answer = chat->Messages.back();
    page.ResetCounters();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < deltas; ++i) {
        if (form == AnswerForm::AppendOnly) {
            answer->Streamed.Append(" tok");
        } else {
            answer->Text += " tok";
        }
        // The dispatcher is not run inside this loop, so the elapsed time covers the work that
        // happens within the notification itself.
        chat->Last->NotifyChanged();
    }
    auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {elapsed / deltas, static_cast<double>(page.BytesSent()) / deltas};
}

// Each iteration streams into a short and a long answer, so the ratio is measured in one run.
void StreamingDeltas(benchmark::State& state, AnswerForm form) {
    constexpr int kDeltas = 2000;
    double shortTime = 0, longTime = 0, shortBytes = 0, longBytes = 0;
    for (auto _ : state) {
        auto shortAnswer = StreamDeltas(form, 1000, kDeltas);
        auto longAnswer = StreamDeltas(form, 50000, kDeltas);
        shortTime += shortAnswer.SecondsPerDelta;
        longTime += longAnswer.SecondsPerDelta;
        // The byte figures are already averages over one run, so the last iteration's values are
        // kept instead of being summed.
        shortBytes = shortAnswer.BytesPerDelta;
        longBytes = longAnswer.BytesPerDelta;
    }
    auto iterations = static_cast<double>(state.iterations());
    state.counters["us_per_delta_at_1000"] = shortTime / iterations * 1e6;
    state.counters["us_per_delta_at_50000"] = longTime / iterations * 1e6;
    state.counters["bytes_per_delta_at_1000"] = shortBytes;
    state.counters["bytes_per_delta_at_50000"] = longBytes;
    // The iteration count cancels out, so the sums can be divided directly. Both answers gain
    // 8,000 characters, so their average lengths are about 5,000 and 54,000: a cost that grew
    // strictly with length would give a ratio near 11, not 50, and a cost independent of length
    // gives about 1.
    state.counters["time_ratio_50000_to_1000"] = longTime / shortTime;
}

BENCHMARK_CAPTURE(StreamingDeltas, append_only_text, AnswerForm::AppendOnly)
    ->Unit(benchmark::kMillisecond);
// Runs the same deltas with the text held as an ordinary string, so its counters can be set beside
// those of the append-only form.
BENCHMARK_CAPTURE(StreamingDeltas, plain_string, AnswerForm::PlainString)
    ->Unit(benchmark::kMillisecond);

}  // namespace
