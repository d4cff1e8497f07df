/*
 * Runs a community contribution dialog from its fields to the thank-you text. Submit checks the
 * fields, marks the form busy and lets SendAsync post them; the result is left in errorText_ or
 * submitted_. Rendering reads those two and busy_ to choose between fields, error, spinner and
 * thanks, so a change of state shows with the next render. Reset brings the dialog back to its
 * fields.
 */
#include "ui/community/CommunityForm.h"

#include <algorithm>
#include <cctype>

#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/text/TextTrim.h"
#include "shared/services/ApiClientNames.h"
#include "ui/community/ContributionSubmissionResult.h"
#include "ui/community/DialogMarkup.h"

namespace Velmora::UI::Shared::Components::Community {

using Velmora::Components::ChangeEventArgs;
using Velmora::Components::RenderTreeBuilder;

CommunityForm::CommunityForm(std::string_view defaultModalId) : ModalId(defaultModalId) {}

bool CommunityForm::IsBlank(const std::string& text) {
    return Runtime::TextTrim::IsNullOrWhiteSpace(text);
}

// Blank text becomes nullopt, but other text is returned untrimmed: "  " is dropped and " a "
// keeps its spaces.
std::optional<std::string> CommunityForm::NullWhenBlank(const std::string& text) {
    if (IsBlank(text)) return std::nullopt;
    return text;
}

// Drops only text of length zero, so "  " is kept here, unlike in NullWhenBlank.
std::optional<std::string> CommunityForm::NullWhenEmpty(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::string CommunityForm::Text(std::string_view key) const {
    return std::string((*Loc)[key]);
}

Runtime::Task<> CommunityForm::Submit() {
    // Cleared first, so an earlier error does not stand beside the new attempt.
    errorText_.reset();
    // An empty key means that nothing is missing; otherwise it is the text key of the message to
    // show, and no request is made.
    const std::string_view missing = MissingFieldKey();
    if (!missing.empty()) {
        errorText_ = Text(missing);
        co_return;
    }
    busy_ = true;
    // Rendered before the wait so that the spinner appears and the submit button is disabled while
    // the request runs.
    StateHasChanged();
    co_await SendAsync();
    // Reached after a failed send as well, because SendAsync turns exceptions into errorText_.
    // Letting one escape there would leave the form busy.
    busy_ = false;
    StateHasChanged();
}

Runtime::Task<> CommunityForm::SendAsync() {
    try {
        auto client = HttpClientFactory->CreateClient(
            Velmora::Shared::Services::ApiClientNames::Authenticated);
        const auto response = co_await PostAsync(client);
        // The server's status and body are not shown; the user gets one general text, the same as
        // for an exception.
        if (!response->IsSuccessStatusCode()) {
            errorText_ = Text("Community.SubmitFailed");
            co_return;
        }
        const auto result = co_await Runtime::HttpJson::ReadFromJsonAsync<
            std::optional<ContributionSubmissionResult>>(response->Content());
        // The answer, its badge list and the list's contents may each be absent, and none of these
        // counts as an error.
        if (result && result->NewBadges && !result->NewBadges->empty()) {
            DataTransfer->EnqueueBadgeNotifications(*result->NewBadges);
        }
        // Set last, so an exception in any step above leaves the fields on screen with the error
        // text.
        submitted_ = true;
    } catch (...) {
        errorText_ = Text("Community.SubmitFailed");
    }
}

// After this, BuildBody shows the fields again, without an error or the thanks.
void CommunityForm::Reset() {
    ClearFields();
    errorText_.reset();
    submitted_ = false;
}

void CommunityForm::BuildRenderTree(RenderTreeBuilder& b) {
    // The title's id is built the same way in BuildHeader; the two must match for the dialog to
    // have an accessible name.
    b.Element("dialog",
              {{"class", "community-modal"},
               {"id", ModalId},
               {"data-scope", "community-form"},
               {"aria-labelledby", ModalId + "-title"}},
              [&] {
                  b.Element("div", {{"class", "community-modal__frame"}}, [&] {
                      b.Element("div", {{"class", "community-modal__content"}}, [&] {
                          BuildHeader(b);
                          BuildBody(b);
                          BuildFooter(b);
                      });
                  });
              });
}

void CommunityForm::BuildHeader(RenderTreeBuilder& b) {
    b.Element("header", {{"class", "community-modal__header"}}, [&] {
        b.Element("h2", {{"class", "community-modal__title"}, {"id", ModalId + "-title"}},
                  Text(TitleKey()));
        // The button has no text of its own, so aria-label is what names it to a screen reader.
        b.Element("button", {{"type", "button"},
                             {"class", "community-modal__close"},
                             {DialogMarkup::DismissAttribute, DialogMarkup::DismissValue},
                             {"aria-label", Text("Common.Close")}});
    });
}

void CommunityForm::BuildBody(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "community-modal__body"}}, [&] {
        // After a successful send the thanks replace the fields, so the same contribution cannot
        // be sent again without a reset.
        if (submitted_) {
            b.Element("p", {{"class", "community-modal__thanks"}}, Text("Community.ThankYou"));
            return;
        }
        BuildFields(b);
        if (errorText_ && !errorText_->empty()) {
            // The alert role makes screen readers announce the error when it appears.
            b.Element("div", {{"class", "community-modal__error"}, {"role", "alert"}}, *errorText_);
        }
    });
}

void CommunityForm::BuildFooter(RenderTreeBuilder& b) {
    b.Element("footer", {{"class", "community-modal__footer"}}, [&] {
        // With the thanks on screen, closing is the one action left and becomes the primary
        // button.
        if (submitted_) {
            BuildCloseButton(b, "btn btn-primary");
            return;
        }
        BuildCloseButton(b, "btn btn-secondary");
        // Disabled while busy, so that a second click does not post the contribution twice.
        b.Element("button",
                  {{"type", "button"},
                   {"class", "btn btn-primary community-modal__submit"},
                   {"disabled", busy_}},
                  [&] {
                      // Returns the task of Submit, so the click handler covers the whole send and
                      // not just its start.
                      b.OnClick([this] { return Submit(); });
                      if (busy_) b.Markup(DialogMarkup::Spinner);
                      b.Text(Text("Community.Submit"));
                  });
    });
}

// The dismiss attribute and the click handler do separate jobs: one marks the button as closing
// the dialog, the other resets the form for its next use.
void CommunityForm::BuildCloseButton(RenderTreeBuilder& b, std::string_view buttonClass) {
    b.Element("button",
              {{"type", "button"},
               {"class", buttonClass},
               {DialogMarkup::DismissAttribute, DialogMarkup::DismissValue}},
              [&] {
                  b.OnClick([this] { Reset(); });
                  b.Text(Text("Common.Close"));
              });
}

// Builds an id from the modal id and the label key, with dots as hyphens and letters in lower
// case: for the modal "idea" the key "Community.Title" gives "idea-community-title". Two fields
// with the same label key in one form would share an id.
void CommunityForm::FieldId(std::string& out, std::string_view labelKey) const {
    out = ModalId + "-";
    for (char c : labelKey) out += c == '.' ? '-' : static_cast<char>(std::tolower(c));
}

// The change handler keeps a reference to the field and writes to it after rendering is over, so
// pass a member of the form and not a local variable.
void CommunityForm::TextField(RenderTreeBuilder& b, std::string_view labelKey,
                              std::string_view placeholderKey, std::string& field,
                              std::string_view inputType, std::string_view fixedPlaceholder) {
    std::string id;
    FieldId(id, labelKey);
    // The key takes precedence; fixedPlaceholder is used when the key is empty, for text that
    // needs no translation.
    const std::string placeholder =
        placeholderKey.empty() ? std::string(fixedPlaceholder) : Text(placeholderKey);
    b.Element("div", {{"class", "community-modal__group"}}, [&] {
        // The label's "for" must equal the input's id, which ties the two together for clicks and
        // screen readers.
        b.Element("label", {{"class", "community-modal__label"}, {"for", id}}, Text(labelKey));
        b.Element("input",
                  {{"class", "community-modal__input"},
                   {"id", id},
                   {"type", inputType},
                   {"placeholder", placeholder},
                   {"value", field}},
                  [&] { b.OnChange([&field](ChangeEventArgs e) { field = e.Text(); }); });
    });
}

// As with TextField, the field must outlive the rendered handler. The placeholder here is always
// looked up by key.
void CommunityForm::TextArea(RenderTreeBuilder& b, std::string_view labelKey,
                             std::string_view placeholderKey, std::string& field, int rows) {
    std::string id;
    FieldId(id, labelKey);
    b.Element("div", {{"class", "community-modal__group"}}, [&] {
        b.Element("label", {{"class", "community-modal__label"}, {"for", id}}, Text(labelKey));
        b.Element("textarea",
                  {{"class", "community-modal__input"},
                   {"id", id},
                   {"rows", rows},
                   {"placeholder", Text(placeholderKey)},
                   {"value", field}},
                  [&] { b.OnChange([&field](ChangeEventArgs e) { field = e.Text(); }); });
    });
}

}  // namespace Velmora::UI::Shared::Components::Community
