// The chat input box: sending rules, image attachments with the dev server's upload, dictation.
#include <boost/json/serialize.hpp>

#include "components/ChangeEventArgs.h"
#include "components/interop/InteropProtocol.h"
#include "runtime/text/Base64.h"
#include "ui/chat/ChatFixture.h"
#include "ui/chat/ChatInput.h"

namespace Velmora::UI::Chat::Testing {
namespace {

using Velmora::Components::BrowserFileInfo;
using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;
using Velmora::Shared::Models::Gamification::BadgeEarnedResult;
namespace Modules = Names::ChatModuleFunctions;

// This is 20 × 1024 × 1024. The limit itself is still accepted and one byte more is refused, and
// the attachment test checks both sides.
constexpr std::int64_t kMaxImageBytes = 20'971'520;
// Method and path in one string are the key under which the dev server forces an answer and counts
// requests, so every use has to spell it alike.
const std::string kUploadRoute = "POST /api/v1/images/upload";

// Renders the input box alone, with this fixture standing in for its owner: a message the box
// sends lands in `sent`. RenderInput has to run first in each test, because it creates the page,
// fills `hub` and `module`, and prepares the script answers that Choose and Submit lead to.
class ChatInputTest : public ChatFixture {
protected:
    // The order matters: the page must exist before services are resolved from its scope, and the
    // module handle must be known before functions are set up on it. The scripted answers come
    // before the render so that nothing the box calls finds them absent. A test may set up the
    // same function again later, and the newer answer then applies.
    std::shared_ptr<ChatInput> RenderInput() {
        SignIn();
        page.emplace(Compose());
        hub = scope->Provider().GetRequiredService<UI::Shared::Services::DataTransferService>();
        module = js->SetupModule(std::string(Names::Modules::Chat));
        // The chosen file's content, from its start.
        js->Setup(std::string(Components::InteropProtocol::ReadFileFunction))
            .Responds([](const auto& call) -> boost::json::value {
                // The hex escape ends at P, which is no hex digit, so the content is ten bytes:
                // 0x89 and nine plain characters. Most tests declare a size of 10 to match.
                const std::string content = "\x89PNG-bytes";
                // The reader asks for the content from an offset. Clamping it to the length keeps
                // substr from throwing when the offset lies past the end: offset 0 gives all ten
                // bytes, and offset 10 or more gives an empty string.
                const auto offset = call.template Argument<std::size_t>(2);
                return boost::json::value(Runtime::Base64::Encode(
                    std::string_view(content).substr(std::min(offset, content.size()))));
            });
        js->Setup(std::string(Modules::ProcessImage), module).Returns(Processed("blob:1"));
        // What the upload reads back is this fixed JPEG-like content, not the chosen file's bytes.
        // The space after the last escape also ends it.
        js->Setup(std::string(Names::ScriptFunctions::ReadProcessedImage))
            .Returns(Runtime::Base64::Encode(std::string_view("\xff\xd8\xff jpeg")));
        return page->Render<ChatInput>([this](ChatInput& input) {
            input.OnSend = Components::EventCallback<ChatInput::MessagePtr>(
                [this](ChatInput::MessagePtr message) {
                    // The message is recorded before the hook runs, so a hook that throws still
                    // leaves it in `sent`.
                    sent.push_back(message);
                    if (whileSending) whileSending();
                });
        });
    }

    // Only the address varies, so a test can tell by it which processed copy was shown or
    // released. The data address, dimensions, size and type are the same for each image.
    static ChatInput::ProcessedImageResult Processed(std::string address) {
        return {std::move(address), "data:image/jpeg;base64,AA==", 10, 10, 9, "image/jpeg"};
    }

    // The size is merely what the browser would declare; the content read is still the script's
    // ten bytes. A file at the 20 MiB limit therefore costs no memory here. Running until idle
    // lets reading and processing finish, unless a test holds one of them.
    void Choose(const std::string& name, std::int64_t size, std::string type = "image/png") {
        Components::ChangeEventArgs change;
        change.Files.push_back(BrowserFileInfo{name, size, std::move(type), 0});
        page->Dispatch(page->Find("input[type=file]"), "change", change);
        page->RunUntilIdle();
    }

    void Type(std::string text) { page->Change(page->Find(".chat-input__text"), std::move(text)); }

    // Submits the form and waits for the send to end.
    void Submit(const std::shared_ptr<ChatInput>& input) {
        // The wait ends once the box is no longer sending, so this helper suits a send that
        // unlocks the box. Tests in which the lock may remain submit the form directly, since the
        // wait would not be met.
        page->Submit(page->Find("form.chat-input"));
        WaitUntil([&] { return !input->IsSending(); });
    }

    // Counts the releases since the page was composed, so a test with several steps compares
    // against a count taken earlier.
    std::size_t Released() const {
        return js->CallsTo(Names::ScriptFunctions::ReleaseProcessedImage).size();
    }

    // Handle of the chat module, zero until RenderInput has run. Set-ups and call look-ups for
    // module functions need it; global script functions are addressed without it.
    std::uint64_t module = 0;
    std::vector<ChatInput::MessagePtr> sent;
    // Runs inside the box's OnSend callback, so whatever it reports or throws reaches the box
    // while its send is still running. When left empty it is skipped.
    std::function<void()> whileSending;  // what the owner does with a sent message
};

TEST_F(ChatInputTest, SendsTheTextCutToItsLimitOrNothingWhenThereIsNothingToSend) {
    auto input = RenderInput();
    // Shows that the limit counts characters, not bytes: 1751 accents are 3502 bytes, and the
    // expected text is the first 1750 accents, or 3500 bytes. A limit in bytes would leave 875 of
    // them.
    const std::string accent = "\xC3\xA9";  // one character, two bytes
    std::string longText;
    for (int i = 0; i < 1751; ++i) longText += accent;
    struct Case {
        std::string Text;
        // No value means that nothing may be sent. Blank input falls under this, while spaces
        // around real text are kept as typed.
        std::optional<std::string> Sent;
    } cases[] = {
        {"", std::nullopt},
        {" \n\t", std::nullopt},
        {"  keep the spaces ", "  keep the spaces "},
        {std::string(1750, 'a'), std::string(1750, 'a')},
        {longText, longText.substr(0, 1750 * accent.size())},
    };
    for (const auto& c : cases) {
        // One box serves all the cases, so the messages of the case before are dropped first.
        sent.clear();
        Type(c.Text);
        Submit(input);
        if (!c.Sent) {
            EXPECT_TRUE(sent.empty()) << c.Text;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->Role, MessageRole::User);
        EXPECT_EQ(sent[0]->Text, c.Sent);
        // The list has to be present and empty. ImageUrls is optional, and an absent list would
        // not equal an empty one.
        EXPECT_EQ(sent[0]->ImageUrls, std::vector<std::string>{});
        EXPECT_EQ(page->Find(".chat-input__text").Value(), "");
    }
}

TEST_F(ChatInputTest, AnAnswerInProgressLocksTheBoxAndRefusesASend) {
    auto input = RenderInput();
    (void)input->InvokeAsync([&] { input->SetSending(true); });
    // SetSending is called through InvokeAsync so that it runs on the component's dispatcher, and
    // the new state shows in the page after the pending work has run.
    page->RunUntilIdle();
    EXPECT_TRUE(page->Find(".chat-input__text").HasAttribute("readonly"));
    for (const auto* button : page->FindAll(".chat-input__actions button"))
        EXPECT_TRUE(button->HasAttribute("disabled"));
    EXPECT_NE(page->TryFind(".chat-input__send .chat-input__spinner"), nullptr);
    // Real text is put in the box first, so that the refusal can be laid to the lock and not to an
    // empty message.
    Type("question");
    page->Submit(page->Find("form.chat-input"));
    EXPECT_TRUE(sent.empty());

    (void)input->InvokeAsync([&] { input->SetSending(false); });
    page->RunUntilIdle();
    EXPECT_FALSE(page->Find(".chat-input__text").HasAttribute("readonly"));
    EXPECT_EQ(page->TryFind(".chat-input__spinner"), nullptr);
}

// What the owner reports while the box's send runs decides the lock after it: the send's own
// answer ends or is left in progress (unlocked, so that the member can go on), or a newer answer
// (a suggestion or a workflow sent meanwhile) still streams (locked until it ends).
TEST_F(ChatInputTest, AfterItsSendTheBoxStaysLockedOnlyWhileANewerAnswerStreams) {
    auto input = RenderInput();
    struct Case {
        // The values passed to SetSending, in order, while the send runs. In {true, false, true}
        // the first pair is the send's own answer starting and ending, and the last true is a
        // newer answer, so the box stays locked. In {true} the one answer is the send's own, and
        // the box unlocks.
        std::vector<bool> OwnerReports;
        // The failure comes after the reports. The same {true, false, true} that locks the box
        // after a good send leaves it unlocked after a failed one.
        bool Fails;
        bool Locked;
    } cases[] = {
        {{}, false, false},
        {{true, false}, false, false},
        {{true}, false, false},
        {{true, false, true}, false, true},
        {{true, false, true, false}, false, false},
        {{true, false, true}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.OwnerReports) + (c.Fails ? " failing" : ""));
        whileSending = [&] {
            for (const bool sending : c.OwnerReports) input->SetSending(sending);
            if (c.Fails) throw std::runtime_error("the send failed");
        };
        Type("question");
        // The form is submitted directly because one case keeps the box locked, which the Submit
        // helper would wait on.
        page->Submit(page->Find("form.chat-input"));
        page->RunUntilIdle();
        EXPECT_EQ(page->Find(".chat-input__text").HasAttribute("readonly"), c.Locked);
        EXPECT_EQ(input->IsSending(), c.Locked);
        (void)input->InvokeAsync([&] { input->SetSending(false); });
        // Lifts the lock that a case may have left, so that the next case can send its question.
        page->RunUntilIdle();
    }
}

TEST_F(ChatInputTest, ChoosingAFileReplacesTheAttachmentAndChecksTypeAndSize) {
    auto input = RenderInput();
    Choose("first.png", 10);
    ASSERT_EQ(input->AttachedImages().size(), 1u);
    // The preview uses the data address of the processing result; the blob address is what gets
    // released later.
    EXPECT_EQ(page->Find(".chat-attachment__preview").GetAttribute("src"),
              "data:image/jpeg;base64,AA==");
    EXPECT_FALSE(page->Find(".chat-attachment__remove").HasAttribute("disabled"));
    const auto processing = js->CallsTo(Modules::ProcessImage, module).at(0);
    // The bytes reach the module as binary after crossing from the script as Base64, equal to the
    // scripted content including the non-ASCII first byte.
    EXPECT_EQ(processing.BinaryArgument(0),
              std::vector<std::uint8_t>({0x89, 'P', 'N', 'G', '-', 'b', 'y', 't', 'e', 's'}));
    EXPECT_EQ(processing.Argument<std::string>(1), "first.png");

    // Each choice first releases what was attached, even when the new file is then refused.
    struct Case {
        std::string Name;
        std::int64_t Size;
        std::size_t Attached;
    } cases[] = {{"notes.txt", 10, 0}, {"big.png", kMaxImageBytes + 1, 0}, {"exact.png", 10, 1}};
    for (const auto& c : cases) {
        const auto before = Released();
        // The cases build on each other. The text file finds first.png attached and releases it,
        // the oversized file finds nothing and releases nothing, and exact.png is then attached to
        // an empty strip.
        const bool hadImage = !input->AttachedImages().empty();
        Choose(c.Name, c.Size);
        EXPECT_EQ(Released(), before + (hadImage ? 1 : 0)) << c.Name;
        EXPECT_EQ(input->AttachedImages().size(), c.Attached) << c.Name;
    }

    // A file of exactly the limit is taken; while it is read it shows as processing.
    js->Setup(std::string(Components::InteropProtocol::ReadFileFunction)).Holds();
    // The held read leaves the item between being added and being processed, so the run until idle
    // returns with the spinner still showing. Removal is disabled during that time.
    Choose("limit.png", kMaxImageBytes);
    ASSERT_EQ(input->AttachedImages().size(), 1u);
    EXPECT_TRUE(input->AttachedImages()[0]->IsProcessing);
    EXPECT_NE(page->TryFind(".chat-attachment--processing .chat-attachment__spinner"), nullptr);
    EXPECT_TRUE(page->Find(".chat-attachment__remove").HasAttribute("disabled"));
}

TEST_F(ChatInputTest, ReleasesProcessedCopiesOnRemovalAndDisposalButNotOnClear) {
    auto input = RenderInput();
    // Lists the released addresses in call order. Comparing the whole list also catches a copy
    // released twice or a wrong one.
    const auto releasedAddresses = [&] {
        std::vector<std::string> addresses;
        for (const auto& call : js->CallsTo(Names::ScriptFunctions::ReleaseProcessedImage)) {
            addresses.push_back(call.Argument<std::string>(0));
        }
        return addresses;
    };

    // The remove button releases its image's copy and takes it out of the strip.
    Choose("removed.png", 10);
    page->Click(page->Find(".chat-attachment__remove"));
    page->RunUntilIdle();
    EXPECT_EQ(releasedAddresses(), std::vector<std::string>{"blob:1"});
    EXPECT_EQ(page->TryFind(".chat-attachment"), nullptr);

    // Clear empties the box without a release; the component's disposal releases what is
    // still attached.
    js->Setup(std::string(Modules::ProcessImage), module).Returns(Processed("blob:2"));
    // Each image in this test gets its own address, so the final list can show that blob:2 was
    // left out.
    Choose("cleared.png", 10);
    (void)input->InvokeAsync([&] { input->Clear(); });
    page->RunUntilIdle();
    EXPECT_TRUE(input->AttachedImages().empty());
    // The one release is still that of blob:1, from the remove button.
    EXPECT_EQ(Released(), 1u);

    js->Setup(std::string(Modules::ProcessImage), module).Returns(Processed("blob:3"));
    Choose("kept.png", 10);
    // Removing the component disposes it, and the run until idle lets the release call go out
    // before the list is read.
    page->Remove(*input);
    page->RunUntilIdle();
    EXPECT_EQ(releasedAddresses(), (std::vector<std::string>{"blob:1", "blob:3"}));
}

TEST_F(ChatInputTest, AModuleWithoutTheProcessingFunctionIsAskedThroughAProcessor) {
    auto input = RenderInput();
    // The wording of the failure decides what follows: a missing function leads to the processor,
    // while the "decoding failed" used further down does not.
    js->Setup(std::string(Modules::ProcessImage), module)
        .Fails("TypeError: module.processImage is not a function");
    const auto processor =
        js->Setup(std::string(Modules::CreateImageProcessor), module).ReturnsObject();
    // This function is set up on the handle that the module returned, not on the module itself.
    js->Setup(std::string(Modules::ProcessorProcess), processor).Returns(Processed("blob:2"));
    Choose("photo.png", 10);
    ASSERT_EQ(input->AttachedImages().size(), 1u);
    EXPECT_EQ(input->AttachedImages()[0]->ProcessedBlobUrl, "blob:2");
    // The processor is a page object held by reference, so it has to be given back exactly once
    // after its use.
    EXPECT_EQ(std::ranges::count(js->DisposedObjects(), processor), 1);

    // Any other processing failure takes the item out of the strip.
    js->Setup(std::string(Modules::ProcessImage), module).Fails("decoding failed");
    Choose("broken.png", 10);
    EXPECT_TRUE(input->AttachedImages().empty());
    EXPECT_EQ(page->TryFind(".chat-attachment"), nullptr);
}

TEST_F(ChatInputTest, UploadsAttachmentsAtSendTimeAndKeepsThemWhenAnUploadFails) {
    auto input = RenderInput();
    Choose("holiday.PNG", 10);
    // The forced status covers one request. The second Submit below gets the server's usual answer
    // without any reset in between, which makes two requests in all.
    ChatServer::Get().Force(kUploadRoute, 413);
    Type("look at this");
    Submit(input);
    // Not sent without its image: the text and image stay, with a notice.
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(input->AttachedImages().size(), 1u);
    // With no address and no upload running, the image is ready for another attempt, and the next
    // send uploads it again.
    EXPECT_TRUE(input->AttachedImages()[0]->Url.empty());
    EXPECT_FALSE(input->AttachedImages()[0]->IsUploading);
    EXPECT_EQ(page->Find(".chat-input__text").Value(), "look at this");
    EXPECT_EQ(page->Find(".chat-input__notice").TextContent(),
              "The image could not be uploaded. Send again, or remove the image.");
    // The processed copy must survive the failure, because the second attempt reads it again. It
    // is released once the message has gone out.
    EXPECT_EQ(Released(), 0u);

    // Nothing is typed or chosen again, so this send relies on what the failed one kept.
    Submit(input);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0]->ImageUrls);
    ASSERT_EQ(sent[0]->ImageUrls->size(), 1u);
    EXPECT_TRUE(sent[0]->ImageUrls->at(0).starts_with("https://images.velmora.test/uploads/"));
    EXPECT_EQ(ChatServer::Get().Requests(kUploadRoute), 2);
    EXPECT_EQ(Released(), 1u);
    EXPECT_TRUE(input->AttachedImages().empty());
    EXPECT_EQ(page->TryFind(".chat-input__notice"), nullptr);
}

TEST_F(ChatInputTest, QueuesTheBadgesAnUploadEarnedInOneCall) {
    auto input = RenderInput();
    // The badges are spliced in as raw JSON, which lets a case pass an array or a bare null.
    const auto answer = [](const std::string& badges) {
        return R"({"success":true,"imageUrl":"https://images.velmora.test/uploads/b","newBadges":)" +
               badges + "}";
    };
    struct Case {
        std::string Badges;
        std::vector<std::string> Queued;
    } cases[] = {
        {"[]", {}},
        {"null", {}},
        {R"([{"badgeKey":"first-image"},{"badgeKey":"curious"}])", {"first-image", "curious"}},
    };
    for (const auto& c : cases) {
        int raised = 0;
        // The subscription and the counter it captures by reference both belong to one iteration,
        // so each case counts its own events.
        const auto subscription = hub->OnBadgeEarned.Subscribe([&] { ++raised; });
        // The control route is used directly because the case needs its own response body, while
        // the Force calls in these tests set a status or a delay.
        ChatServer::Get().Control(
            "POST", "/test-control/force",
            boost::json::serialize(boost::json::object{{"route", kUploadRoute},
                                                       {"status", 200},
                                                       {"body", answer(c.Badges)},
                                                       {"contentType", "application/json"}}));
        Choose("photo.png", 10);
        Submit(input);
        std::vector<std::string> queued;
        // Reading until the queue is empty collects the badges in order and leaves nothing over
        // for the next case.
        for (std::optional<BadgeEarnedResult> badge; hub->TryDequeueBadgeNotification(badge);) {
            queued.push_back(badge->BadgeKey);
        }
        EXPECT_EQ(queued, c.Queued) << c.Badges;
        // Two badges still raise the event once: they are queued together, and a listener is
        // expected to drain the queue.
        EXPECT_EQ(raised, c.Queued.empty() ? 0 : 1) << c.Badges;
    }
}

TEST_F(ChatInputTest, AnImageAloneIsSentWithAnEmptyText) {
    auto input = RenderInput();
    Choose("scan.png", 10);
    Submit(input);
    ASSERT_EQ(sent.size(), 1u);
    // The same empty text sends nothing when no image is attached, as the first test shows.
    EXPECT_EQ(sent[0]->Text, "");
    EXPECT_EQ(sent[0]->ImageUrls->size(), 1u);
}

TEST(ChatInputUploadName, ReplacesEveryOccurrenceOfTheExtensionWithTheUploadsOne) {
    // The last extension is taken as written and replaced wherever that exact spelling occurs. In
    // "a.png.png" it occurs twice, so both change; in "x.Png.png" it is ".png", and the
    // differently cased ".Png" stays.
    EXPECT_EQ(ChatInput::UploadFileName("holiday.PNG"), "holiday.jpg");
    EXPECT_EQ(ChatInput::UploadFileName("a.png.png"), "a.jpg.jpg");
    EXPECT_EQ(ChatInput::UploadFileName("x.Png.png"), "x.Png.jpg");
}

TEST_F(ChatInputTest, DictationIsAppendedWithOneSpace) {
    auto input = RenderInput();
    struct Case {
        // The joining space appears only between two non-blank parts: "A" and "B" give "A B", an
        // empty box takes "B" alone, and blank dictation leaves "A" untouched.
        std::string Typed, Dictated, Result;
    } cases[] = {{"", "B", "B"}, {"A", "B", "A B"}, {"A", "  ", "A"}};
    for (const auto& c : cases) {
        page->Change(page->Find(".chat-input__text"), c.Typed);
        // Calls add up across the cases, so the wait below looks for one more than this count and
        // cannot be met by an earlier recording.
        const auto starts = js->CallsTo(Modules::StartRecording, module).size();
        (void)input->InvokeAsync([&] { return input->StartVoiceRecording(); });
        page->AdvanceTime(std::chrono::milliseconds(50));
        WaitUntil([&] { return js->CallsTo(Modules::StartRecording, module).size() > starts; });
        EXPECT_TRUE(input->ShowsRecordingOverlay());
        EXPECT_TRUE(page->Find(".chat-input__voice").HasAttribute("disabled"));
        // Taken just before the transcription, so the later check proves that handling it puts the
        // focus back exactly once.
        const auto focusCalls = js->CallsTo(Components::InteropProtocol::FocusFunction).size();
        (void)input->InvokeAsync([&] { return input->HandleTranscription(c.Dictated); });
        page->RunUntilIdle();
        EXPECT_EQ(input->MessageText.value_or(""), c.Result);
        EXPECT_FALSE(input->ShowsRecordingOverlay());
        EXPECT_EQ(js->CallsTo(Components::InteropProtocol::FocusFunction).size(), focusCalls + 1);
    }
}

}  // namespace
}  // namespace Velmora::UI::Chat::Testing
