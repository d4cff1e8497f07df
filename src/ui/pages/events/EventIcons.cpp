#include "ui/pages/events/EventIcons.h"

#include <string>

#include "components/RenderTreeBuilder.h"

namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026 {

namespace {

using Velmora::Components::RenderFragment;

RenderFragment MarkupFragment(std::string_view markup) {
    return [markup](Velmora::Components::RenderTreeBuilder& b) { b.Markup(markup); };
}

std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

const RenderFragment& EventIcons::Trophy() {
    static const RenderFragment icon =
        MarkupFragment(R"(<span class="event-icon" aria-hidden="true">🏆</span>)");
    return icon;
}

const RenderFragment& EventIcons::Check() {
    static const RenderFragment icon =
        MarkupFragment(R"(<span class="event-icon" aria-hidden="true">✅</span>)");
    return icon;
}

const RenderFragment& EventIcons::Clock() {
    static const RenderFragment icon =
        MarkupFragment(R"(<span class="event-icon" aria-hidden="true">⏳</span>)");
    return icon;
}

const RenderFragment& EventIcons::Info() {
    static const RenderFragment icon =
        MarkupFragment(R"(<span class="event-icon" aria-hidden="true">ℹ️</span>)");
    return icon;
}

const RenderFragment& EventIcons::Category(std::string_view icon) {
    static const RenderFragment stethoscope = MarkupFragment(
        R"(<span class="event-icon" data-icon="clinical" aria-hidden="true">🩺</span>)");
    static const RenderFragment pill = MarkupFragment(
        R"(<span class="event-icon" data-icon="medication" aria-hidden="true">💊</span>)");
    static const RenderFragment book = MarkupFragment(
        R"(<span class="event-icon" data-icon="research" aria-hidden="true">📚</span>)");
    static const RenderFragment people = MarkupFragment(
        R"(<span class="event-icon" data-icon="patients" aria-hidden="true">🧑‍🤝‍🧑</span>)");
    static const RenderFragment fallback = MarkupFragment(
        R"(<span class="event-icon" data-icon="default" aria-hidden="true">💡</span>)");
    const std::string_view key = Trim(icon);
    if (key == "clinical") return stethoscope;
    if (key == "medication") return pill;
    if (key == "research") return book;
    if (key == "patients") return people;
    return fallback;
}

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
