/*
 * Supplies the event pages' icons in two forms: fragments with the icon inside a holder span, and
 * plain markup strings for use inside text or buttons. Each is a function-local static, built on
 * first use, so the returned references stay valid for later renders. Card icons are picked by a
 * trimmed key, with one default for the rest.
 */
#include "ui/pages/events/EventIcons.h"

#include <string>

#include "components/RenderTreeBuilder.h"
#include "ui/shell/components/Icon.h"

namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026 {

namespace {

using Velmora::Components::RenderFragment;

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;
using Velmora::UI::Shared::Components::IconName;

// An icon in its holder; `key`, when given, names the card category it stands for.
RenderFragment IconFragment(IconName name, std::string_view key = {}) {
    std::string markup = R"(<span class="event-icon")";
    // Without a key the attribute is left out altogether, so only card icons carry data-icon.
    if (!key.empty()) markup += R"( data-icon=")" + std::string(key) + '"';
    markup += R"( aria-hidden="true">)" + Icon::Markup(name, "icon--large") + "</span>";
    // The fragment captures its own copy of the markup, because it outlives this call.
    return [markup](Velmora::Components::RenderTreeBuilder& b) { b.Markup(markup); };
}

std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // For " pill " first is 1 and the last non-blank is 4, so the length is 4 - 1 + 1 = 4. The
    // result is a view into the caller's text.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

const RenderFragment& EventIcons::Trophy() {
    static const RenderFragment icon = IconFragment(Icons::Trophy);
    return icon;
}

const RenderFragment& EventIcons::Check() {
    static const RenderFragment icon = IconFragment(Icons::Success);
    return icon;
}

const RenderFragment& EventIcons::Clock() {
    static const RenderFragment icon = IconFragment(Icons::Pending);
    return icon;
}

const RenderFragment& EventIcons::Info() {
    static const RenderFragment icon = IconFragment(Icons::Info);
    return icon;
}

const std::string& EventIcons::Sparkle() {
    static const std::string markup = Icon::Markup(Icons::Assistant, "event-icon");
    return markup;
}

const std::string& EventIcons::Note() {
    static const std::string markup = Icon::Markup(Icons::Info, "event-icon");
    return markup;
}

const std::string& EventIcons::Arrow() {
    static const std::string markup =
        Icon::Markup(Icons::ArrowEnd, "icon--directional event-arrow");
    return markup;
}

// All five fragments are built on the first call, whichever key it asks for. An empty, blank or
// unknown key gets the fallback, whose data-icon is "default" and not the key that was passed.
const RenderFragment& EventIcons::Category(std::string_view icon) {
    static const RenderFragment stethoscope = IconFragment(Icons::Clinical, "clinical");
    static const RenderFragment pill = IconFragment(Icons::Drug, "medication");
    static const RenderFragment book = IconFragment(Icons::Research, "research");
    static const RenderFragment people = IconFragment(Icons::People, "patients");
    static const RenderFragment fallback = IconFragment(Icons::Idea, "default");
    const std::string_view key = Trim(icon);
    if (key == "clinical") return stethoscope;
    if (key == "medication") return pill;
    if (key == "research") return book;
    if (key == "patients") return people;
    return fallback;
}

}  // namespace Velmora::UI::Shared::Components::InAppEvents::Zentra2026
