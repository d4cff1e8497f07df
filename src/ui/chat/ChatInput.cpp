/*
 * Collects a message from typed text, dictated text and attached images, and hands it to the owner
 * through OnSend. A chosen file is first processed by the page's module, which returns a preview
 * and a processed copy; the copy is uploaded at send time and its address goes into the message.
 * isSending_ locks the box from the start of a send and is also driven by the owner through
 * SetSending. The image objects are shared between the list and the running coroutines, so an
 * address or flag written by one step is seen by the next and by the render.
 */
#include "ui/chat/ChatInput.h"

#include <algorithm>
#include <iostream>

#include "components/RenderKey.h"
#include "components/RenderTreeBuilder.h"
#include "components/forms/EditForm.h"
#include "components/forms/InputFile.h"
#include "components/interop/InteropProtocol.h"
#include "components/interop/JSBinaryData.h"
#include "components/interop/JSDisconnectedException.h"
#include "components/interop/JSException.h"
#include "runtime/tasks/TaskCanceledException.h"
#include "runtime/text/Base64.h"
#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "ui/chat/AudioRecordingOverlay.h"
#include "ui/chat/services/MediaUploadTexts.h"
#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Chat {

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

using Velmora::Components::RenderTreeBuilder;
using Velmora::Shared::Models::Chat::ImageMetadata;
using Velmora::Shared::Models::Chat::MessageDTO;
using Velmora::Shared::Models::Chat::MessageRole;
namespace Functions = Names::ScriptFunctions;
namespace ModuleFunctions = Names::ChatModuleFunctions;

constexpr std::string_view kConsolePrefix = "Chat input set-up failed: ";
// The browser uses this just to narrow its file chooser, so OnFileSelected checks the chosen
// file's type again.
constexpr std::string_view kAcceptFilter = "image/png,image/gif,image/webp,image/jpeg";
constexpr std::string_view kHiddenStyle = "display: none";
constexpr int kTextRows = 1;
// A module without the processing function answers with this text in its failure.
constexpr std::string_view kMissingFunctionMarker = "is not a function";

const std::string kSettingsIcon = Icon::Markup(Icons::ChatSettings);
const std::string kAttachIcon = Icon::Markup(Icons::Attach);
const std::string kVoiceIcon = Icon::Markup(Icons::Microphone);
const std::string kSendIcon = Icon::Markup(Icons::Send);
const std::string kRemoveIcon = Icon::Markup(Icons::Close);

bool IsBlank(const std::optional<std::string>& text) {
    return !text || Runtime::TextTrim::IsNullOrWhiteSpace(*text);
}

// Both conditions matter: the flag tells that processing has ended, the address that there is a
// copy to upload.
bool IsReady(const ImageMetadata& image) {
    return !image.IsProcessing && !image.ProcessedBlobUrl.empty();
}

}  // namespace

// --- Driven by the owner ---

Runtime::Task<> ChatInput::FocusAsync() {
    // The element reference is filled in by BuildTextArea, so the box must have been rendered
    // before this is called.
    return JS->FocusAsync(textAreaElement_);
}

void ChatInput::Clear() {
    MessageText.reset();
    attachedImages_.clear();
    uploadNotice_.reset();
    StateHasChanged();
}

void ChatInput::SetSending(bool sending) {
    isSending_ = sending;
    // Counts starts, not ends. SendMessageAsync compares the count before and after a send to
    // learn whether another answer began in the meantime.
    if (sending) ++answersStarted_;
    StateHasChanged();
}

void ChatInput::SetMessageText(std::optional<std::string> text) {
    MessageText = std::move(text);
    StateHasChanged();
}

Runtime::Task<> ChatInput::RenderAsync() {
    co_await InvokeAsync([this] { StateHasChanged(); });
}

std::string ChatInput::Text(std::string_view key) const {
    return (*Loc)[key];
}

// --- Sending ---

std::string ChatInput::CutText(const std::string& text) {
    // Counts characters, not bytes: a UTF-8 continuation byte has the form 10xxxxxx and is
    // skipped, so the cut falls before a whole character and cannot split one. With a limit of 3,
    // "aébc" has its characters at bytes 0, 1, 3 and 4; at byte 4 the count is already 3, and the
    // first four bytes, "aéb", are returned.
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && characters++ == MaxTextLength)
            return text.substr(0, at);
    }
    return text;
}

bool ChatInput::HasReadyAttachment() const {
    return std::any_of(attachedImages_.begin(), attachedImages_.end(),
                       [](const ImagePtr& image) { return IsReady(*image); });
}

Runtime::Task<> ChatInput::SendMessageAsync() {
    // Covers a submit that arrives while an earlier send or an answer still holds the box.
    if (isSending_) co_return;
    if (IsBlank(MessageText) && !HasReadyAttachment()) co_return;
    // Set before the first co_await, so a second submit during the uploads stops at the check
    // above.
    isSending_ = true;
    isSubmitting_ = true;
    uploadNotice_.reset();
    // Taken before the message is handed on, so that this send's own answer is included in the
    // difference computed below.
    const int answersBefore = answersStarted_;
    co_await RenderAsync();
    std::exception_ptr failure;
    try {
        auto addresses = co_await UploadAttachmentsAsync();
        // UploadAsync reports a failure by leaving Url empty, so a ready image without an address
        // is one that did not get through.
        const bool anyFailed = std::any_of(
            attachedImages_.begin(), attachedImages_.end(),
            [](const ImagePtr& image) { return IsReady(*image) && image->Url.empty(); });
        // A message never leaves without an image the member attached: the images stay with a
        // notice, so the member can send again or remove them.
        if (anyFailed) {
            uploadNotice_ = Text("ChatInput.UploadFailed");
        } else if (!addresses.empty() || !IsBlank(MessageText)) {
            // The text is tested again because Clear or SetMessageText can change it while the
            // uploads are awaited.
            co_await SendBuiltMessageAsync(std::move(addresses));
        }
    } catch (...) {
        // Kept instead of rethrown here, because the box must be unlocked and rendered first and
        // C++ does not allow co_await inside a handler.
        failure = std::current_exception();
    }
    isSubmitting_ = false;
    // This send's own answer starts once; an answer started after it (a suggestion or a workflow
    // sent while it streamed) is still streaming when the owner's last word is "sending", and the
    // box stays locked until that answer ends.
    const bool newerAnswerStreams = !failure && isSending_ && answersStarted_ - answersBefore > 1;
    // With 4 answers started before the send, its own answer makes 5; the difference of 1 unlocks
    // the box. A suggestion sent meanwhile makes 6, and the difference of 2 keeps the box locked
    // if isSending_ is still true. After a failure the box unlocks whatever the count.
    isSending_ = newerAnswerStreams;
    co_await RenderAsync();
    if (failure) std::rethrow_exception(failure);
}

// Empties the box, hands the message on, and releases the processed copies only once it was
// handed on; a failed hand-over puts text and images back.
Runtime::Task<> ChatInput::SendBuiltMessageAsync(std::vector<std::string> addresses) {
    // Copied rather than moved, since the text is needed again if the hand-over fails.
    const std::optional<std::string> text = MessageText;
    auto images = std::move(attachedImages_);
    attachedImages_.clear();
    MessageText.reset();
    // Text set by SetMessageText or by dictation does not pass the text area's length limit, so it
    // is cut here.
    auto message = std::make_shared<MessageDTO>(MessageRole::User, text ? CutText(*text) : "",
                                                std::move(addresses));
    try {
        co_await OnSend.InvokeAsync(message);
    } catch (...) {
        // Each part is put back only where nothing has taken its place, so text or images that
        // arrived during the hand-over are not overwritten. The images keep their Url, and a new
        // attempt does not upload them again.
        if (!MessageText) MessageText = text;
        if (attachedImages_.empty()) attachedImages_ = std::move(images);
        throw;
    }
    co_await ReleaseAsync(images);
}

// Uploads a snapshot of the ready attachments one after the other; an attachment uploaded by an
// earlier attempt keeps its address.
Runtime::Task<std::vector<std::string>> ChatInput::UploadAttachmentsAsync() {
    std::vector<std::string> addresses;
    // The list is copied because it can change while an upload is awaited. The copy holds the same
    // image objects, so an address stored through it is visible to the check in SendMessageAsync.
    const auto snapshot = attachedImages_;
    for (const auto& image : snapshot) {
        if (image->ProcessedBlobUrl.empty()) continue;
        if (!image->Url.empty()) {
            addresses.push_back(image->Url);
            continue;
        }
        co_await UploadAsync(image, addresses);
    }
    co_return addresses;
}

// Errors in reading or uploading are logged and not passed on, so one bad image does not stop the
// ones after it. Both reference parameters must outlive the coroutine; the caller ensures this by
// awaiting it while its own frame holds them.
Runtime::Task<> ChatInput::UploadAsync(const ImagePtr& image, std::vector<std::string>& addresses) {
    image->IsUploading = true;
    image->UploadProgress = 0;
    co_await RenderAsync();
    try {
        const auto base64 = co_await JS->InvokeAsync<std::optional<std::string>>(
            Functions::ReadProcessedImage, image->ProcessedBlobUrl);
        // A missing or empty copy is not uploaded; Url stays empty and the send counts the image
        // as failed.
        if (base64 && !base64->empty()) {
            UI::Shared::Services::ImageUpload upload{Runtime::Base64::Decode(*base64),
                                                     UploadFileName(image->FileName),
                                                     std::string(UploadContentType)};
            const auto response = co_await ImageUploadService->UploadImageAsync(std::move(upload));
            if (response.Success) {
                addresses.push_back(response.ImageUrl);
                image->Url = response.ImageUrl;
                image->UploadProgress = 100;
                if (response.NewBadges && !response.NewBadges->empty())
                    DataTransfer->EnqueueBadgeNotifications(*response.NewBadges);
            } else {
                Logger->LogError("Uploading {File} failed: {Error}", image->FileName,
                                 response.ErrorMessage.value_or(""));
            }
        }
    } catch (const Velmora::Components::JSException&) {
        Logger->LogError(std::current_exception(), "Reading the processed copy of {File} failed",
                         image->FileName);
    } catch (...) {
        Logger->LogError(std::current_exception(), "Uploading {File} failed", image->FileName);
    }
    // Reached after success and after each handled error, so the remove button becomes usable
    // again in both cases.
    image->IsUploading = false;
    co_await RenderAsync();
}

std::string ChatInput::UploadFileName(const std::string& fileName) {
    // The list must have at least five entries, and reordering it changes the name under which
    // images are uploaded.
    const std::string extension(UI::Shared::Services::MediaUploadTexts::AllowedImageExtensions[4]);
    const auto dot = fileName.rfind('.');
    // Without a dot there is nothing to replace, so "scan" becomes "scan" plus the extension.
    if (dot == std::string::npos) return fileName + extension;
    const std::string found = fileName.substr(dot);
    std::string name;
    // Replaces each occurrence of the old extension, not just the last: "a.png.png" gives "a"
    // followed by the new extension twice. The old extension contains at least its dot, so the
    // position moves forward on each pass and the loop ends.
    for (std::size_t at = 0;;) {
        const auto next = fileName.find(found, at);
        if (next == std::string::npos) {
            name += fileName.substr(at);
            return name;
        }
        name += fileName.substr(at, next - at) + extension;
        at = next + found.size();
    }
}

// --- Attachments ---

Runtime::Task<> ChatInput::TriggerFileSelect() {
    // The file input is hidden, so the script opens it by the id that BuildActions gives it; the
    // choice comes back through OnFileSelected.
    co_await JS->InvokeVoidAsync(Functions::OpenFileChooser, Names::ElementIds::ChatImageInput);
}

// The pointer is taken by value because erasing the list's entry may drop the last other reference
// while this coroutine still runs.
Runtime::Task<> ChatInput::RemoveImage(ImagePtr image) {
    if (!image->ProcessedBlobUrl.empty())
        co_await JS->InvokeVoidAsync(Functions::ReleaseProcessedImage, image->ProcessedBlobUrl);
    std::erase(attachedImages_, image);
    // The notice speaks of images that failed to upload, so it goes when none are left.
    if (attachedImages_.empty()) uploadNotice_.reset();
    co_await RenderAsync();
}

Runtime::Task<> ChatInput::ReleaseAsync(const std::vector<ImagePtr>& images) {
    for (const auto& image : images) {
        if (!image->ProcessedBlobUrl.empty())
            co_await JS->InvokeVoidAsync(Functions::ReleaseProcessedImage, image->ProcessedBlobUrl);
    }
}

Runtime::Task<> ChatInput::OnFileSelected(Velmora::Components::InputFileChangeEventArgs change) {
    try {
        // The module is loaded at the first choice, kept for later ones and released in
        // DisposeAsync.
        if (!imageModule_) {
            imageModule_ = co_await JS->InvokeAsync<Velmora::Components::JSObjectReference>(
                Velmora::Components::InteropProtocol::ImportIdentifier, Names::Modules::Chat);
        }
        // A new choice replaces the earlier images. The loop runs over a copy because RemoveImage
        // erases from the list itself.
        const auto current = attachedImages_;
        for (const auto& image : current) co_await RemoveImage(image);
        const auto file = change.File();
        if (!file) co_return;
        if (!ImageUploadService->IsValidImageType(file->Name())) {
            Logger->LogWarning("{File} is not an image type the server takes", file->Name());
            co_return;
        }
        // A file exactly at the limit is accepted, and ProcessAsync opens the stream with the same
        // limit.
        if (file->Size() > ImageUploadService->GetMaxFileSize()) {
            Logger->LogWarning("{File} is too large ({Size} bytes)", file->Name(), file->Size());
            co_return;
        }
        auto image = std::make_shared<ImageMetadata>();
        image->FileName = file->Name();
        image->FileSize = file->Size();
        image->ContentType = file->ContentType();
        // Set before the image joins the list, so the first render shows it as processing and
        // IsReady rejects it until the result is in.
        image->IsProcessing = true;
        attachedImages_.push_back(image);
        co_await RenderAsync();
        co_await ProcessAsync(image, file);
        co_await RenderAsync();
    } catch (...) {
        Logger->LogError(std::current_exception(), "Attaching the chosen image failed");
    }
}

Runtime::Task<> ChatInput::ProcessAsync(
    ImagePtr image, std::shared_ptr<const Velmora::Components::BrowserFile> file) {
    try {
        auto stream = file->OpenReadStream(ImageUploadService->GetMaxFileSize());
        auto bytes = co_await stream->ReadAllAsync();
        const auto result =
            co_await CallProcessingAsync(file->Name(), std::move(bytes), file->ContentType());
        // Nothing is awaited between these assignments, so no render sees a half-filled image.
        // Size and type describe the processed copy from here on, while FileName stays that of the
        // chosen file.
        image->LocalPreviewUrl = result.PreviewDataUrl;
        image->ProcessedBlobUrl = result.ProcessedBlobUrl;
        image->FileSize = result.FileSize;
        image->ContentType = result.ContentType;
        image->IsProcessing = false;
    } catch (...) {
        // The image leaves the list and the error ends here, so OnFileSelected goes on to render
        // the box without it.
        std::erase(attachedImages_, image);
        Logger->LogError(std::current_exception(), "Processing {File} failed", file->Name());
    }
}

// The file's bytes cross to the page as binary data; a module without the processing function
// is asked through a processor object instead.
Runtime::Task<ChatInput::ProcessedImageResult> ChatInput::CallProcessingAsync(
    const std::string& fileName, std::vector<std::uint8_t> bytes, const std::string& contentType) {
    // Not moved into the first call, because the fallback below may have to send the same bytes
    // again.
    const Velmora::Components::JSBinaryData data(std::move(bytes), contentType);
    std::optional<std::string> missingFunction;
    try {
        co_return co_await imageModule_.InvokeAsync<ProcessedImageResult>(
            ModuleFunctions::ProcessImage, data, fileName);
    } catch (const Velmora::Components::JSException& error) {
        const std::string message = error.what();
        // The error is passed on unless it names the processing function or contains the marker.
        // The name must match exactly, while the marker is compared without regard to case.
        if (message.find(ModuleFunctions::ProcessImage) == std::string::npos &&
            !Runtime::TextCompare::Contains(message, kMissingFunctionMarker,
                                            Runtime::StringComparison::OrdinalIgnoreCase))
            throw;
        // Leaving the handler normally leads to the fallback, which has to stand outside it
        // because it uses co_await.
        missingFunction = message;
    }
    try {
        const auto processor =
            co_await imageModule_.InvokeAsync<Velmora::Components::JSObjectReference>(
                ModuleFunctions::CreateImageProcessor);
        auto result = co_await processor.InvokeAsync<ProcessedImageResult>(
            ModuleFunctions::ProcessorProcess, data, fileName);
        co_await processor.DisposeAsync();
        co_return result;
    } catch (...) {
        // Logged here to show that the fallback route failed too; ProcessAsync then catches the
        // error and removes the image.
        Logger->LogError(std::current_exception(), "The image processor failed on {File}",
                         fileName);
        throw;
    }
}

// --- Voice ---

Runtime::Task<> ChatInput::StartVoiceRecording() {
    showRecordingOverlay_ = true;
    // The overlay learns that it is visible through a render, so that is awaited before recording
    // starts.
    co_await RenderAsync();
    // The pointer is null until BuildRenderTree has run once.
    if (recordingOverlay_) co_await recordingOverlay_->StartRecordingAsync();
}

Runtime::Task<> ChatInput::HandleTranscription(std::string text) {
    // Dictation adds to the text instead of replacing it: "two tablets" and "daily" become "two
    // tablets daily". A blank result leaves the text as it was but still closes the overlay.
    if (!Runtime::TextTrim::IsNullOrWhiteSpace(text)) {
        MessageText = !MessageText || MessageText->empty() ? text : *MessageText + " " + text;
    }
    showRecordingOverlay_ = false;
    co_await RenderAsync();
    // Focus returns after the render that hides the overlay.
    co_await FocusAsync();
}

Runtime::Task<> ChatInput::HandleRecordingCancelled() {
    showRecordingOverlay_ = false;
    co_await RenderAsync();
}

// --- Lifecycle ---

void ChatInput::OnInitialized() {
    // The redraw goes through InvokeAsync because the change may come from outside the renderer's
    // context.
    cultureChanged_ = LocalizationService->OnCultureChanged().Subscribe(
        [this] { (void)InvokeAsync([this] { StateHasChanged(); }); });
}

Runtime::Task<> ChatInput::OnAfterRenderAsync(bool firstRender) {
    // The set-up needs the element, which exists from the first render on, and must not be
    // repeated for later ones.
    if (!firstRender) co_return;
    // A lost connection or a cancelled call means there is no page left to set up, so both pass
    // silently. The std::logic_error handler must stay ahead of the std::exception one, which
    // would otherwise take its errors too.
    try {
        co_await SetUpTextAreaAsync();
    } catch (const Velmora::Components::JSDisconnectedException&) {
    } catch (const Runtime::TaskCanceledException&) {
    } catch (const std::logic_error&) {
        // the page went away before the element could be handed over
    } catch (const std::exception& error) {
        std::cout << kConsolePrefix << error.what() << std::endl;
    }
}

Runtime::Task<> ChatInput::SetUpTextAreaAsync() {
    bool done = false;
    try {
        const auto module = co_await JS->InvokeAsync<Velmora::Components::JSObjectReference>(
            Velmora::Components::InteropProtocol::ImportIdentifier, Names::Modules::Chat);
        co_await module.InvokeVoidAsync(ModuleFunctions::SetupTextArea, textAreaElement_);
        co_await module.DisposeAsync();
        // Reached after all three module calls; an error in one of them leaves the flag false and
        // leads to the fallback.
        done = true;
    } catch (const Velmora::Components::JSDisconnectedException&) {
        // The fallback would need the same lost connection, so this goes up to OnAfterRenderAsync,
        // which ignores it.
        throw;
    } catch (const std::exception&) {
    }
    if (!done) co_await JS->InvokeVoidAsync(Functions::SetupTextAreaFallback, textAreaElement_);
}

Runtime::Task<> ChatInput::DisposeAsync() {
    // Ended before the first co_await, so no culture change asks for a redraw while the disposal
    // is suspended.
    cultureChanged_.Reset();
    co_await ReleaseAsync(attachedImages_);
    // Empty if no file was ever chosen, since the module is loaded at the first choice.
    if (imageModule_) co_await imageModule_.DisposeAsync();
}

// --- Render tree ---

void ChatInput::BuildRenderTree(RenderTreeBuilder& b) {
    b.Component<Velmora::Components::EditForm>([&](Velmora::Components::EditForm& form) {
        form.SetModel(*this);
        // The send button is of type submit, so a click reaches SendMessageAsync through the form
        // and not through a click handler of its own.
        form.OnValidSubmit = Callback<std::shared_ptr<Velmora::Components::EditContext>>(
            [this] { return SendMessageAsync(); });
        form.Attributes = {{"class", "chat-input"}};
        form.ChildContent = [this](RenderTreeBuilder& b) {
            if (!attachedImages_.empty()) BuildAttachmentStrip(b);
            if (uploadNotice_)
                b.Element("p", {{"class", "chat-input__notice"}, {"role", "alert"}},
                          *uploadNotice_);
            b.Element("div",
                      {{"class", isSending_ ? "chat-input__container chat-input__container--sending"
                                            : "chat-input__container"}},
                      [&] {
                          BuildTextArea(b);
                          BuildActions(b);
                      });
        };
    });
    // The returned component is kept so that StartVoiceRecording can call it directly.
    recordingOverlay_ = b.Component<AudioRecordingOverlay>([&](AudioRecordingOverlay& overlay) {
        overlay.IsVisible = showRecordingOverlay_;
        overlay.OnTranscriptionComplete = Callback(&ChatInput::HandleTranscription);
        overlay.OnCancelled = Callback(&ChatInput::HandleRecordingCancelled);
    });
}

void ChatInput::BuildTextArea(RenderTreeBuilder& b) {
    b.Element("textarea", [&] {
        b.Attribute("class", "chat-input__text");
        b.Attribute("id", TextAreaId);
        b.Attribute("placeholder", Text("ChatInput.Placeholder"));
        b.Attribute("rows", kTextRows);
        // The browser applies this to what the user enters, not to values set by code; CutText
        // covers those when the message is built.
        b.Attribute("maxlength", static_cast<int>(MaxTextLength));
        // Read-only rather than disabled, so the text can still be focused and selected while the
        // box is locked.
        b.Attribute("readonly", isSending_);
        b.Attribute("value", MessageText.value_or(""));
        b.Ref(textAreaElement_);
        b.OnChange([this](const Velmora::Components::ChangeEventArgs& change) {
            MessageText = change.Text();
        });
    });
}

void ChatInput::BuildActions(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "chat-input__actions"}}, [&] {
        b.Component<Velmora::Components::InputFile>([&](Velmora::Components::InputFile& input) {
            input.Attributes = {{"id", std::string(Names::ElementIds::ChatImageInput)},
                                {"accept", std::string(kAcceptFilter)},
                                {"style", std::string(kHiddenStyle)}};
            input.OnChange = Callback(&ChatInput::OnFileSelected);
        });
        // Shared by the three plain buttons; the send button is written out because it submits the
        // form and swaps its icon for a spinner.
        const auto button = [&](std::string_view cssClass, std::string_view titleKey, bool disabled,
                                auto handler, std::string_view icon) {
            b.Element("button", [&] {
                b.Attribute("type", "button");
                b.Attribute("class", cssClass);
                b.Attribute("title", Text(titleKey));
                b.Attribute("aria-label", Text(titleKey));
                b.Attribute("disabled", disabled);
                b.OnClick(handler);
                b.Markup(icon);
            });
        };
        button(
            "chat-input__settings", "ChatInput.Settings", isSending_,
            [this] { return OnSettingsOpenRequest.InvokeAsync(); }, kSettingsIcon);
        button(
            attachedImages_.empty() ? "chat-input__attach"
                                    : "chat-input__attach chat-input__attach--active",
            "ChatInput.AttachImage", isSending_, [this] { return TriggerFileSelect(); },
            kAttachIcon);
        button(
            "chat-input__voice", "ChatInput.Voice", isSending_ || showRecordingOverlay_,
            [this] { return StartVoiceRecording(); }, kVoiceIcon);
        b.Element("button", [&] {
            b.Attribute("type", "submit");
            b.Attribute("class", "chat-input__send");
            b.Attribute("title", Text("ChatInput.Send"));
            b.Attribute("aria-label", Text("ChatInput.Send"));
            // Both flags are needed: the owner can call SetSending(false) while SendMessageAsync
            // is still finishing, and isSubmitting_ keeps the button disabled until it is done.
            b.Attribute("disabled", isSubmitting_ || isSending_);
            if (isSending_) {
                b.Element("span", {{"class", "chat-input__spinner"},
                                   {"role", "status"},
                                   {"aria-label", Text("ChatInput.Uploading")}});
            } else {
                b.Markup(kSendIcon);
            }
        });
    });
}

void ChatInput::BuildAttachmentStrip(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "chat-input__attachments"}}, [&] {
        for (const auto& image : attachedImages_) {
            // Keyed by the image object, so when one is removed the remaining elements stay
            // matched to their own images.
            b.Key(Velmora::Components::RenderKey(image));
            BuildAttachment(b, image);
        }
    });
}

void ChatInput::BuildAttachment(RenderTreeBuilder& b, const ImagePtr& image) {
    std::string itemClass = "chat-attachment";
    if (image->IsUploading) itemClass += " chat-attachment--uploading";
    if (image->IsProcessing) itemClass += " chat-attachment--processing";
    b.Element("div", {{"class", itemClass}}, [&] {
        const auto placeholder = [&](std::string_view spinnerClass, std::string_view labelKey) {
            b.Element("div", {{"class", "chat-attachment__placeholder"}}, [&] {
                b.Element("span", {{"class", spinnerClass}, {"role", "status"}});
                b.Element("span", {{"class", "chat-attachment__label"}}, Text(labelKey));
            });
        };
        // A preview wins over both placeholders. It arrives with the processed copy, so the upload
        // placeholder appears just for an image whose result brought no preview.
        if (!image->LocalPreviewUrl.empty()) {
            b.Element("img", {{"class", "chat-attachment__preview"},
                              {"src", image->LocalPreviewUrl},
                              {"alt", image->FileName}});
        } else if (image->IsProcessing) {
            placeholder("chat-attachment__spinner", "ChatInput.Processing");
        } else if (image->IsUploading) {
            placeholder("chat-attachment__spinner chat-attachment__spinner--upload",
                        "ChatInput.Uploading");
        }
        b.Element("button", [&] {
            b.Attribute("type", "button");
            b.Attribute("class", "chat-attachment__remove");
            b.Attribute("title", Text("ChatInput.RemoveImage"));
            b.Attribute("aria-label", Text("ChatInput.RemoveImage"));
            // While processing there is no copy to release yet, and during an upload the copy may
            // still be being read.
            b.Attribute("disabled", image->IsUploading || image->IsProcessing);
            // The pointer is captured by value, so each button keeps its own image alive and
            // removes that one, whatever its position.
            b.OnClick([this, image] { return RemoveImage(image); });
            b.Markup(kRemoveIcon);
        });
        if (image->IsUploading) {
            b.Element("div", {{"class", "chat-attachment__progress"}}, [&] {
                b.Element("div",
                          {{"class", "chat-attachment__bar"},
                           {"style", "width: " + std::to_string(image->UploadProgress) + "%"}});
            });
        }
    });
}

}  // namespace Velmora::UI::Chat
