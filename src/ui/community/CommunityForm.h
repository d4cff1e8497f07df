#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "components/localization/IStringLocalizer.h"
#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpResponseMessage.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/tasks/Task.h"
#include "shared/services/IApiUrlBuilder.h"
#include "ui/shell/localization/SharedResource.h"
#include "ui/shell/services/DataTransferService.h"

namespace Velmora::UI::Shared::Components::Community {

// The core every contribution dialog shares: the dialog markup with its entry and thank-you
// views, the busy and error state, and the one send operation (validate, post one JSON body
// through the authenticated client, queue the badges the answer reports). A form adds its
// fields, its required-field rule and its request.
//
// Opening the dialog is the host's business; its close controls carry the dismiss attribute the
// page's dialog script reacts to. The header's close control only dismisses, so a reopened
// dialog shows the state it was closed in; the footer's close buttons also reset the form.
class CommunityForm : public Velmora::Components::ComponentBase {
public:
    // Parameter: the element id of the dialog; each form starts with an id of its own.
    std::string ModalId;

    Velmora::Components::Inject<Services::DataTransferService> DataTransfer{this};
    Velmora::Components::Inject<Velmora::Components::IStringLocalizer<Localization::SharedResource>>
        Loc{this};
    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};

    Runtime::Task<> Submit();
    // Back to the entry view with empty fields (the busy flag is left alone).
    void Reset();

    bool IsSubmitted() const { return submitted_; }
    bool IsBusy() const { return busy_; }
    const std::optional<std::string>& ErrorText() const { return errorText_; }

protected:
    explicit CommunityForm(std::string_view defaultModalId);

    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

    // The resource key of the dialog's title.
    virtual std::string_view TitleKey() const = 0;
    // The resource key of the required-field text when a required field is blank, else empty.
    virtual std::string_view MissingFieldKey() const = 0;
    // Posts the form's request; the body is built from the fields as typed.
    virtual Runtime::Task<std::shared_ptr<Runtime::HttpResponseMessage>> PostAsync(
        std::shared_ptr<Runtime::HttpClient> client) = 0;
    virtual void BuildFields(Velmora::Components::RenderTreeBuilder& b) = 0;
    virtual void ClearFields() = 0;

    // A labelled single-line field bound on change. An empty placeholder key writes
    // `fixedPlaceholder` as it is.
    void TextField(Velmora::Components::RenderTreeBuilder& b, std::string_view labelKey,
                   std::string_view placeholderKey, std::string& field,
                   std::string_view inputType = "text", std::string_view fixedPlaceholder = {});
    // A labelled multi-line field bound on change.
    void TextArea(Velmora::Components::RenderTreeBuilder& b, std::string_view labelKey,
                  std::string_view placeholderKey, std::string& field, int rows);
    std::string Text(std::string_view key) const;

    static bool IsBlank(const std::string& text);
    static std::optional<std::string> NullWhenBlank(const std::string& text);
    static std::optional<std::string> NullWhenEmpty(const std::string& text);

private:
    Runtime::Task<> SendAsync();
    void BuildHeader(Velmora::Components::RenderTreeBuilder& b);
    void BuildBody(Velmora::Components::RenderTreeBuilder& b);
    void BuildFooter(Velmora::Components::RenderTreeBuilder& b);
    void BuildCloseButton(Velmora::Components::RenderTreeBuilder& b, std::string_view buttonClass);
    void FieldId(std::string& out, std::string_view labelKey) const;

    std::optional<std::string> errorText_;
    bool busy_ = false;
    bool submitted_ = false;
};

}  // namespace Velmora::UI::Shared::Components::Community
