/*
 * Declares a self-contained feedback component that does its own sending instead of building on
 * the shared dialog form. Its private fields are the whole state: the change handlers and
 * SubmitAsync write them, and rendering reads them to pick the view and lock the controls.
 */
#pragma once

#include <array>
#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/Inject.h"
#include "runtime/http/IHttpClientFactory.h"
#include "shared/services/IApiUrlBuilder.h"

namespace Velmora::UI::Shared::Components::Admin {

// A one-question feedback form for stakeholders: a topic from a fixed list and a free text,
// trimmed and posted to the stakeholder feedback endpoint. Its texts are fixed, not localized.
class StakeholderFeedback : public Velmora::Components::ComponentBase {
public:
    struct Topic {
        std::string_view Value;
        std::string_view Label;
    };
    // Value is what is posted and compared, Label is only shown. The first entry is the default
    // topic, so reordering the list changes what a fresh or reset form starts with.
    static constexpr std::array<Topic, 5> Topics{{{"General", "General impressions"},
                                                  {"Accuracy", "Accuracy of answers"},
                                                  {"Usability", "Ease of use"},
                                                  {"Content", "Library content"},
                                                  {"Adoption", "Rollout and adoption"}}};
    // Shown when the server answers with a status other than success.
    static constexpr std::string_view FailureText =
        "Your feedback could not be sent. Please try again.";
    // Shown when the send ends in an exception instead of an answer.
    static constexpr std::string_view ErrorText =
        "Something went wrong while sending. Check your connection.";

    Velmora::Components::Inject<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder{this};
    Velmora::Components::Inject<Runtime::IHttpClientFactory> HttpClientFactory{this};

    Runtime::Task<> SubmitAsync();
    void Reset();
    // Does what Reset does and also leaves the thank-you view.
    void ResetForNewSubmission();

    bool IsSubmitted() const { return submitted_; }
    const std::optional<std::string>& StatusText() const { return statusText_; }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;

private:
    void BuildEntry(Velmora::Components::RenderTreeBuilder& b);

    std::string topic_{Topics[0].Value};
    std::string text_;
    // Holds a failure message only; success is told through submitted_, and it is empty while a
    // send is running.
    std::optional<std::string> statusText_;
    bool busy_ = false;
    bool submitted_ = false;
};

}  // namespace Velmora::UI::Shared::Components::Admin
