#pragma once

#include <boost/describe/class.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/ElementReference.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/forms/InputFileChangeEventArgs.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/JSObjectReference.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/EventSubscription.h"
#include "shared/models/chat/ImageMetadata.h"
#include "shared/models/chat/MessageDTO.h"
#include "ui/chat/services/IImageUploadService.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"
#include "ui/shell/services/ILocalizationService.h"

namespace Velmora::UI::Chat {

class AudioRecordingOverlay;

// The message box under the transcript: a text area, the settings, attach, voice and send
// buttons, the strip of attached images and the voice overlay. It turns what the member typed,
// dictated and attached into one user message and hands it to its owner through OnSend; the
// only server call it makes itself is the image upload while a message is sent.
class ChatInput : public Velmora::Components::ComponentBase {
public:
    using MessagePtr = std::shared_ptr<Velmora::Shared::Models::Chat::MessageDTO>;
    using ImagePtr = std::shared_ptr<Velmora::Shared::Models::Chat::ImageMetadata>;

    // What the page's image processing answers.
    struct ProcessedImageResult {
        std::string ProcessedBlobUrl;
        std::string PreviewDataUrl;
        int Width = 0;
        int Height = 0;
        std::int64_t FileSize = 0;
        std::string ContentType;
    };

    static constexpr std::size_t MaxTextLength = 1750;
    static constexpr std::string_view UploadContentType = "image/jpeg";
    static constexpr std::string_view TextAreaId = "velmora-chat-input-text";

    // Parameters.
    Velmora::Components::EventCallback<MessagePtr> OnSend;
    Velmora::Components::EventCallback<> OnSettingsOpenRequest;
    std::optional<std::string> MessageText;

    Velmora::Components::Inject<UI::Shared::Services::ILocalizationService> LocalizationService{
        this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Runtime::ILogger<ChatInput>> Logger{this};
    Velmora::Components::Inject<UI::Shared::Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<UI::Shared::Services::IImageUploadService> ImageUploadService{this};
    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    // Driven by the owner.
    Runtime::Task<> FocusAsync();
    void Clear();
    void SetSending(bool sending);
    // Writes the box's text, as a question put back into it, and shows it.
    void SetMessageText(std::optional<std::string> text);

    // What the buttons and the form do.
    Runtime::Task<> SendMessageAsync();
    Runtime::Task<> OnFileSelected(Velmora::Components::InputFileChangeEventArgs change);
    Runtime::Task<> RemoveImage(ImagePtr image);
    Runtime::Task<> TriggerFileSelect();
    Runtime::Task<> StartVoiceRecording();
    Runtime::Task<> HandleTranscription(std::string text);
    Runtime::Task<> HandleRecordingCancelled();

    // The upload's file name: every occurrence of the name's extension text becomes the
    // extension of the upload's one content type.
    static std::string UploadFileName(const std::string& fileName);
    // At most MaxTextLength characters (whole UTF-8 sequences).
    static std::string CutText(const std::string& text);

    const std::vector<ImagePtr>& AttachedImages() const { return attachedImages_; }
    bool IsSending() const { return isSending_; }
    bool ShowsRecordingOverlay() const { return showRecordingOverlay_; }
    const std::optional<std::string>& UploadNotice() const { return uploadNotice_; }

protected:
    void OnInitialized() override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    Runtime::Task<> DisposeAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    Runtime::Task<> RenderAsync();
    Runtime::Task<> SetUpTextAreaAsync();
    Runtime::Task<> ProcessAsync(ImagePtr image,
                                 std::shared_ptr<const Velmora::Components::BrowserFile> file);
    Runtime::Task<ProcessedImageResult> CallProcessingAsync(const std::string& fileName,
                                                            std::vector<std::uint8_t> bytes,
                                                            const std::string& contentType);
    Runtime::Task<std::vector<std::string>> UploadAttachmentsAsync();
    Runtime::Task<> UploadAsync(const ImagePtr& image, std::vector<std::string>& addresses);
    Runtime::Task<> ReleaseAsync(const std::vector<ImagePtr>& images);
    Runtime::Task<> SendBuiltMessageAsync(std::vector<std::string> addresses);
    bool HasReadyAttachment() const;
    std::string Text(std::string_view key) const;
    void BuildAttachmentStrip(Velmora::Components::RenderTreeBuilder& b);
    void BuildAttachment(Velmora::Components::RenderTreeBuilder& b, const ImagePtr& image);
    void BuildTextArea(Velmora::Components::RenderTreeBuilder& b);
    void BuildActions(Velmora::Components::RenderTreeBuilder& b);

    std::vector<ImagePtr> attachedImages_;
    bool isSending_ = false;
    bool isSubmitting_ = false;
    int answersStarted_ = 0;  // the owner's SetSending(true) calls
    bool showRecordingOverlay_ = false;
    std::optional<std::string> uploadNotice_;
    Velmora::Components::ElementReference textAreaElement_;
    std::shared_ptr<AudioRecordingOverlay> recordingOverlay_;
    Velmora::Components::JSObjectReference imageModule_;
    Runtime::EventSubscription cultureChanged_;
};

BOOST_DESCRIBE_STRUCT(ChatInput::ProcessedImageResult, (),
                      (ProcessedBlobUrl, PreviewDataUrl, Width, Height, FileSize, ContentType))

}  // namespace Velmora::UI::Chat
