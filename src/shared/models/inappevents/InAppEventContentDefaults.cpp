/*
 * Supplies ready-made page content for a single known event. ForEvent first checks the key, then
 * fills a fresh content object, using the local Card helper to assemble each card with its sample
 * questions. Nothing is cached or shared between calls, so a caller may change its result freely.
 */
#include "shared/models/inappevents/InAppEventContentDefaults.h"

#include "runtime/text/TextCompare.h"

namespace Velmora::Shared::Models::InAppEvents {
namespace {

// Takes its arguments by value and moves them into the card, so literals at the call sites become
// strings once and are not copied again here. The three texts share one type, so swapping two of
// them would still compile.
WayToUseCard Card(std::string icon, std::string title, std::string body,
                  std::vector<std::string> questions) {
    WayToUseCard card;
    card.Icon = std::move(icon);
    card.Title = std::move(title);
    card.Body = std::move(body);
    card.SampleQuestions = std::move(questions);
    return card;
}

}  // namespace

std::optional<InAppEventContentDTO> InAppEventContentDefaults::ForEvent(
    std::optional<std::string_view> eventKey) {
    // The presence test must come first, because the comparison dereferences the key. "ZENTRA2026"
    // passes, while a missing or empty key gives no content.
    if (!eventKey || !Runtime::TextCompare::Equals(*eventKey, EventKey,
                                                   Runtime::StringComparison::OrdinalIgnoreCase)) {
        return std::nullopt;
    }
    InAppEventContentDTO content;
    content.Headline = "Make the most of the annual meeting";
    content.Intro =
        "Bring your questions from the sessions to the assistant: every answer cites the "
        "society's own guidance, so you can check the source on the spot.";
    // Replaces the whole list with four cards of three questions each; their order here is their
    // order in the result.
    content.WaysToUse = {
        Card("lightbulb", "Recap a session",
             "Ask for the key points of a topic you just heard about and compare them with the "
             "current guidance.",
             {"What are the current first-line treatments for community-acquired pneumonia?",
              "Summarise the latest recommendations on sepsis fluid resuscitation.",
              "Which screening intervals are recommended for colorectal cancer?"}),
        Card("stethoscope", "Prepare for the clinic",
             "Turn what you learned into practical steps for your next patients.",
             {"How should I adjust anticoagulation before minor surgery?",
              "What are the warning signs of diabetic ketoacidosis in adults?",
              "When is imaging indicated for acute low back pain?"}),
        Card("book", "Check a drug",
             "Look up dosing, interactions and warnings from the label while you listen.",
             {"What are the main interactions of amiodarone?",
              "What is the usual starting dose of metformin?",
              "Which antibiotics are safe in pregnancy?"}),
        Card("chat", "Settle a debate",
             "Ask the assistant to lay out the evidence behind a recommendation discussed in a "
             "session.",
             {"What evidence supports early mobilisation after stroke?",
              "How strong is the evidence for aspirin in primary prevention?",
              "What do the guidelines say about blood pressure targets in older adults?"}),
    };
    content.OpenChatCtaLabel = "Ask a question";
    content.ThankYouHeadline = "Thank you for taking part";
    content.ThankYouBody = "Your entry is in. Keep asking questions during the meeting.";
    return content;
}

}  // namespace Velmora::Shared::Models::InAppEvents
