/*
 * Runs a feedback form that stands on the page itself and not in a dialog, with its own send
 * operation. The change handlers fill topic_ and text_, SubmitAsync posts them, and the flags it
 * sets decide what the next render shows. submitted_ switches between the entry view and the
 * thank-you view, busy_ locks the controls during a send, and statusText_ carries the message of a
 * failed one. After a success only ResetForNewSubmission leads back to the entry view.
 */
#include "ui/community/StakeholderFeedback.h"

#include "components/RenderTreeBuilder.h"
#include "runtime/http/HttpClientJson.h"
#include "runtime/text/TextTrim.h"
#include "shared/models/community/StakeholderFeedbackRequest.h"
#include "shared/services/ApiClientNames.h"
#include "ui/community/DialogMarkup.h"

namespace Velmora::UI::Shared::Components::Admin {

using Velmora::Components::ChangeEventArgs;
using Velmora::Components::RenderTreeBuilder;

namespace {

bool IsBlank(const std::string& text) {
    return Runtime::TextTrim::IsNullOrWhiteSpace(text);
}

}  // namespace

Runtime::Task<> StakeholderFeedback::SubmitAsync() {
    // Blank text ends the call before any state changes, so an earlier status message stays as it
    // is.
    if (IsBlank(text_)) co_return;
    busy_ = true;
    statusText_.reset();
    // Asks for a render before the request is awaited, so that the spinner and the locked controls
    // show while it is pending and the old message is gone.
    StateHasChanged();
    try {
        auto client = HttpClientFactory->CreateClient(
            Velmora::Shared::Services::ApiClientNames::Authenticated);
        const std::string path = ApiUrlBuilder->CommunityStakeholderFeedback();
        Velmora::Shared::Models::Community::StakeholderFeedbackRequest request;
        request.Topic = topic_;
        // Only the sent copy is trimmed: "  Faster search " goes out as "Faster search", while
        // text_ keeps what was typed in case the send fails.
        request.Body = Runtime::TextTrim::Trim(text_);
        const auto response = co_await Runtime::HttpJson::PostAsJsonAsync(client, path, request);
        if (response->IsSuccessStatusCode()) {
            // The topic is kept here and goes back to the first one in ResetForNewSubmission.
            submitted_ = true;
            text_.clear();
        } else {
            // The server answered but refused; text_ is left alone so the user can send again
            // without retyping.
            statusText_ = std::string(FailureText);
        }
    } catch (...) {
        // Reached when no usable answer came back, for instance when the connection fails.
        // Catching everything here also lets the lines below run, so the form does not stay
        // locked.
        statusText_ = std::string(ErrorText);
    }
    // Placed after the try block so that success, refusal and exception all unlock the form and
    // draw the outcome.
    busy_ = false;
    StateHasChanged();
}

// Clears the entry but leaves submitted_ alone, so by itself it does not leave the thank-you view.
void StakeholderFeedback::Reset() {
    text_.clear();
    topic_ = std::string(Topics[0].Value);
    statusText_.reset();
}

void StakeholderFeedback::ResetForNewSubmission() {
    Reset();
    submitted_ = false;
}

void StakeholderFeedback::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element(
        "section", {{"class", "stakeholder-feedback"}, {"data-scope", "stakeholder-feedback"}},
        [&] {
            b.Markup(
                R"(<h1>Stakeholder feedback</h1><p>Tell us one thing that would make Velmora more useful for your organisation.</p>)");
            // The thank-you view replaces the entry view as a whole; the return leaves only this
            // lambda, which ends the section's content.
            if (submitted_) {
                b.Element("div", {{"class", "stakeholder-feedback__box"}, {"role", "status"}},
                          "Thank you. Your feedback has been sent.");
                b.Element("button", {{"type", "button"}, {"class", "btn btn-secondary"}}, [&] {
                    b.OnClick([this] { ResetForNewSubmission(); });
                    b.Text("Send more feedback");
                });
                return;
            }
            BuildEntry(b);
        });
}

void StakeholderFeedback::BuildEntry(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "stakeholder-feedback__group"}}, [&] {
        b.Element("label", {{"for", "stakeholder-topic"}}, "Topic");
        b.Element("select",
                  {{"id", "stakeholder-topic"},
                   {"class", "stakeholder-feedback__input"},
                   {"value", topic_},
                   {"disabled", busy_}},
                  [&] {
                      b.OnChange([this](ChangeEventArgs e) { topic_ = e.Text(); });
                      for (const auto& topic : Topics) {
                          b.Key(std::string(topic.Value));
                          // Comparing with topic_ marks the current choice on each render, so
                          // after a reset "General" is shown as selected again.
                          b.Element("option",
                                    {{"value", topic.Value}, {"selected", topic_ == topic.Value}},
                                    topic.Label);
                      }
                  });
    });
    b.Element("div", {{"class", "stakeholder-feedback__group"}}, [&] {
        b.Element("label", {{"for", "stakeholder-text"}}, "Your feedback");
        b.Element("textarea",
                  {{"id", "stakeholder-text"},
                   {"class", "stakeholder-feedback__input"},
                   {"rows", 5},
                   {"placeholder", "What would help most?"},
                   {"value", text_},
                   {"disabled", busy_}},
                  [&] { b.OnChange([this](ChangeEventArgs e) { text_ = e.Text(); }); });
    });
    // The alert element exists only while there is a message, so the start of a new send removes
    // it.
    if (statusText_ && !statusText_->empty()) {
        b.Element("div", {{"class", "stakeholder-feedback__error"}, {"role", "alert"}},
                  *statusText_);
    }
    b.Element("div", {{"class", "stakeholder-feedback__actions"}}, [&] {
        // Disabled by the same blank test SubmitAsync makes: text of three spaces keeps the button
        // locked, and so does a running send whatever the text is.
        b.Element("button",
                  {{"type", "button"},
                   {"class", "btn btn-primary stakeholder-feedback__submit"},
                   {"disabled", busy_ || IsBlank(text_)}},
                  [&] {
                      b.OnClick([this] { return SubmitAsync(); });
                      // The spinner comes from the dialogs' shared markup; this class lives in
                      // Admin, hence the Community qualifier.
                      if (busy_) b.Markup(Community::DialogMarkup::Spinner);
                      b.Text("Send feedback");
                  });
        // Locked during a send, so the entry cannot be cleared before the outcome is known and a
        // failed text is still there to send again.
        b.Element("button",
                  {{"type", "button"},
                   {"class", "btn btn-secondary stakeholder-feedback__clear"},
                   {"disabled", busy_}},
                  [&] {
                      b.OnClick([this] { Reset(); });
                      b.Text("Clear");
                  });
    });
}

}  // namespace Velmora::UI::Shared::Components::Admin
