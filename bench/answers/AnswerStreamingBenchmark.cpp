// Streaming an answer through the real message item: a chat of 50 items, the answer in progress
// the 50th, 2,000 deltas of four characters into answers of 1,000 and 50,000 characters, each
// delta announced with ChatMessageItem::NotifyChanged. Reports the C++ time and the bridge bytes
// per delta, their ratios between the two lengths, and how many items rendered per delta.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "components/Renderer.h"
#include "components/localization/StringLocalizer.h"
#include "components/testing/NullPageTransport.h"
#include "runtime/di/ServiceCollection.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "ui/answers/ChatMessageItem.h"
#include "ui/shell/localization/UiTexts.h"
#include "ui/shell/services/LocalizationServiceDesktop.h"

namespace {

using namespace Velmora;
using UI::Shared::Components::Chat::ChatMessageItem;
using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;

// Keeps nothing despite its name: a read finishes at once with an empty string, and writes and
// removals are dropped, so no stored setting carries over from one run to the next.
class MemoryStorage : public Velmora::Shared::Services::IAppStorage {
public:
    Runtime::Task<std::string> GetItemAsync(std::string) override { co_return std::string(); }
    Runtime::Task<> SetItemAsync(std::string, std::string) override { co_return; }
    Runtime::Task<> RemoveItemAsync(std::string) override { co_return; }
};

// A root component that shows one keyed item per message and remembers the items it created, so
// that StreamDeltas can add up their render counts.
class Chat : public Components::ComponentBase {
public:
    std::vector<std::shared_ptr<MessageDTO>> Messages;
    std::vector<std::shared_ptr<ChatMessageItem>> Items;

protected:
    void BuildRenderTree(Components::RenderTreeBuilder& b) override {
        // Each build fills the list again. Without the clear, a second build would list every item
        // twice and double the summed render counts.
        Items.clear();
        b.Element("div", {{"class", "chat"}}, [&] {
            for (std::size_t i = 0; i < Messages.size(); ++i)
                Items.push_back(
                    b.Key(Messages[i]).Component<ChatMessageItem>([&](ChatMessageItem& item) {
                        item.Message = Messages[i];
                        // Only the last message counts as in progress: with 50 messages, i = 49
                        // gives 50 == 50.
                        item.InProgress = i + 1 == Messages.size();
                    }));
        });
    }
};

// Registers the localization service and the text localizer for the items. The language lookup
// passed here finds no value for any name, so the machine's settings are not read through it.
std::shared_ptr<Runtime::ServiceProvider> Services() {
    Runtime::ServiceCollection services;
    auto localization = std::make_shared<Desktop::Services::LocalizationServiceDesktop>(
        std::make_shared<MemoryStorage>(),
        [](const char*) { return std::optional<std::string>(); });
    services.AddSingleton<UI::Shared::Services::ILocalizationService>(localization);
    auto catalog = std::make_shared<Components::StringResourceCatalog>();
    UI::Shared::Localization::UiTexts::AddTo(*catalog);
    services.AddSingleton<Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>(
        std::make_shared<Components::StringLocalizer<UI::Shared::Localization::SharedResource>>(
            catalog));
    return services.BuildServiceProvider();
}

struct StreamResult {
    double SecondsPerDelta;
    double BytesPerDelta;
    double RendersPerDelta;
};

// Builds a fresh chat for each call, so no text or render count is left from the run before. The
// result is divided by deltas, which must be above zero.
StreamResult StreamDeltas(std::size_t answerLength, int deltas) {
    Runtime::RunLoopDispatcher dispatcher;
    Components::Testing::NullPageTransport page;
    Components::Renderer renderer(dispatcher, page, Services());
    auto chat = renderer.AddRootComponent<Chat>([&](Chat& c) {
        // The 49 finished messages alternate between user and assistant. The last one, i = 48, is
        // the user's, so the answer follows a user's message.
        for (int i = 0; i < 49; ++i)
            c.Messages.push_back(std::make_shared<MessageDTO>(
                i % 2 == 0 ? MessageRole::User : MessageRole::Assistant, std::string(400, 'm')));
        // Paragraphs with finished citations, as answers have, filled up to the length.
        const std::string paragraph =
            "Words of the answer <citation title=\"T\" resource=\"1\" page=\"2\">q</citation>.\n\n";
        std::string text;
        while (text.size() + paragraph.size() <= answerLength) text += paragraph;
        // The loop stops before passing the length, so this subtraction cannot wrap. The paragraph
        // has 77 characters: for 1,000, twelve make 924 and 76 letters fill the rest.
        text.append(answerLength - text.size(), 'a');
        c.Messages.push_back(std::make_shared<MessageDTO>(MessageRole::Assistant, text));
    });
    // Finishes the first render here, so that its time, bytes and render counts stay out of the
    // figures per delta.
    dispatcher.RunUntilIdle();
    auto answer = chat->Messages.back();
    int rendersBefore = 0;
    for (const auto& item : chat->Items) rendersBefore += renderer.RenderCount(*item);
    page.ResetCounters();

    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < deltas; ++i) {
        *answer->Text += " tok";
        ChatMessageItem::NotifyChanged(*answer);
        // Draining the queue after each delta puts the render it causes inside the timed loop and
        // keeps several deltas from being merged into one render.
        dispatcher.RunUntilIdle();
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int rendersAfter = 0;
    for (const auto& item : chat->Items) rendersAfter += renderer.RenderCount(*item);
    return {elapsed / deltas, static_cast<double>(page.BytesSent()) / deltas,
            static_cast<double>(rendersAfter - rendersBefore) / deltas};
}

void AnswerStreaming(benchmark::State& state) {
    // 2,000 deltas add 8,000 characters, so the short answer grows from 1,000 to 9,000 and the
    // long one from 50,000 to 58,000 during a run.
    constexpr int Deltas = 2000;
    double shortTime = 0, longTime = 0;
    StreamResult shortAnswer{}, longAnswer{};
    for (auto _ : state) {
        shortAnswer = StreamDeltas(1000, Deltas);
        longAnswer = StreamDeltas(50000, Deltas);
        // Times are summed over the iterations and averaged below, while the byte and render
        // figures come from the last iteration.
        shortTime += shortAnswer.SecondsPerDelta;
        longTime += longAnswer.SecondsPerDelta;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["us_per_delta_at_1000"] = shortTime / iterations * 1e6;
    state.counters["us_per_delta_at_50000"] = longTime / iterations * 1e6;
    state.counters["time_ratio_50000_to_1000"] = longTime / shortTime;
    state.counters["bytes_per_delta_at_1000"] = shortAnswer.BytesPerDelta;
    state.counters["bytes_per_delta_at_50000"] = longAnswer.BytesPerDelta;
    // A value of 1 means one item render per delta across the whole chat; 50 would mean that every
    // item rendered each time.
    state.counters["item_renders_per_delta"] = longAnswer.RendersPerDelta;
}

BENCHMARK(AnswerStreaming)->Unit(benchmark::kMillisecond);

}  // namespace
