/*
 * Turns the phases of an answer's progress into a row of labelled chips. BuildRenderTree picks the
 * list, either the latest phases or, with ShowAll, the whole list after DeduplicateByLabel has
 * folded it, and GetChipLabel words each chip from the phase name and its JSON payload. The
 * payload readers return nothing for a missing member or one of the wrong type, and the labels
 * then fall back to wording without the detail. After a render, an active strip is scrolled by the
 * page script.
 */
#include "ui/answers/ProgressChipStrip.h"

#include <boost/json/object.hpp>

#include <limits>
#include <set>

#include "runtime/text/TextCompare.h"
#include "runtime/text/Utf16.h"
#include "ui/answers/ProgressPhaseNames.h"
#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Shared::Components::Chat {

using Names = ProgressPhaseNames;

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

constexpr std::string_view PluralEnding = "s";
constexpr std::string_view Ellipsis = "…";
constexpr std::size_t QueryMaxUnits = 40;
constexpr std::size_t QueryCutUnits = 37;
constexpr std::string_view GuidelineMarker = "guideline";
constexpr std::string_view DrugSeparator = " / ";
const std::string ChipIcon = Icon::Markup(Icons::Step);

// The word brings its own leading space: 1 with " source" gives "1 source", while 0 and 2 take the
// plural ending.
std::string Counted(int count, std::string_view word) {
    return std::to_string(count) + std::string(word) +
           (count == 1 ? "" : std::string(PluralEnding));
}

// Returns a pointer into the payload, not a copy, so it is valid only while the payload lives
// unchanged. A member holding JSON null still gives a pointer, which is why the callers test the
// type as well.
const boost::json::value* Member(const std::optional<boost::json::value>& payload,
                                 std::string_view name) {
    if (!payload || !payload->is_object()) return nullptr;
    return payload->as_object().if_contains(name);
}

}  // namespace

std::optional<std::string> ProgressChipStrip::TryGetString(
    const std::optional<boost::json::value>& payload, std::string_view name) {
    const auto* member = Member(payload, name);
    // An empty string counts as missing, so a label such as "Using " is not left without its name.
    if (!member || !member->is_string() || member->as_string().empty()) return std::nullopt;
    return std::string(member->as_string());
}

std::optional<int> ProgressChipStrip::TryGetInt(const std::optional<boost::json::value>& payload,
                                                std::string_view name) {
    const auto* member = Member(payload, name);
    if (!member) return std::nullopt;
    constexpr auto Min = std::numeric_limits<int>::min();
    constexpr auto Max = std::numeric_limits<int>::max();
    // A JSON integer may be held as signed or unsigned, so both forms are tried. The range is
    // tested before the cast: 3000000000 fits 64 bits but not an int, and gives nothing.
    if (member->is_int64() && member->as_int64() >= Min && member->as_int64() <= Max)
        return static_cast<int>(member->as_int64());
    if (member->is_uint64() && member->as_uint64() <= static_cast<std::uint64_t>(Max))
        return static_cast<int>(member->as_uint64());
    // A fraction or a number outside 32 bits counts as no count.
    return std::nullopt;
}

std::optional<std::string> ProgressChipStrip::TryGetShortQuery(
    const std::optional<boost::json::value>& payload) {
    const auto* member = Member(payload, Names::QueryMember);
    if (!member || !member->is_string()) return std::nullopt;
    const std::string_view query = member->as_string();
    // Lengths are in UTF-16 units, not bytes. A query of 40 units stays whole; one of 41 is cut to
    // 37 and gets the ellipsis, so a shortened query is clearly shorter than the limit.
    if (Runtime::Utf16::Length(query) <= QueryMaxUnits) return std::string(query);
    return Runtime::Utf16::Truncate(query, QueryCutUnits) + std::string(Ellipsis);
}

std::string ProgressChipStrip::BuildDrugMatchedLabel(
    const std::optional<boost::json::value>& payload) {
    const auto first = TryGetString(payload, Names::GenericMember);
    const auto second = TryGetString(payload, Names::BrandMember);
    // Two names are shown only when they differ by more than case, as in "ibuprofen / Advil". For
    // "ibuprofen" and "IBUPROFEN" only the second is shown, in its own spelling.
    if (first && second &&
        !Runtime::TextCompare::Equals(*first, *second,
                                      Runtime::StringComparison::OrdinalIgnoreCase))
        return *first + std::string(DrugSeparator) + *second;
    if (!second) return first ? *first : std::string("Drug matched");
    return *second;
}

std::string ProgressChipStrip::GetChipLabel(const ProgressPhase& phase) {
    const std::string_view name = phase.Phase;
    const auto& payload = phase.Payload;
    if (name == Names::Thinking) return "Thinking";
    if (name == Names::Writing) return "Writing the answer";
    if (name == Names::Understanding) return "Understanding the question";
    if (name == Names::Planning) return "Planning";
    if (name == Names::Reviewing) return "Reviewing";
    if (name == Names::Retrieving) {
        const auto source = TryGetString(payload, Names::SourceMember);
        // The marker may stand anywhere in the source and in any case, so "Clinical Guidelines"
        // matches.
        return source && Runtime::TextCompare::Contains(
                             *source, GuidelineMarker, Runtime::StringComparison::OrdinalIgnoreCase)
                   ? "Checking guidelines"
                   : "Retrieving sources";
    }
    if (name == Names::Searching) {
        const auto query = TryGetShortQuery(payload);
        return query ? "Searching: " + *query : "Searching";
    }
    if (name == Names::Found) {
        const auto count = TryGetInt(payload, Names::CountMember);
        // A missing count and a count of zero mean different things: without a count the label
        // claims no number, while zero says that nothing was found.
        if (!count) return "Found sources";
        return *count == 0 ? "No sources found" : "Found " + Counted(*count, " source");
    }
    if (name == Names::Reading) {
        const auto count = TryGetInt(payload, Names::CountMember);
        return count ? Counted(*count, " document") : "Reading";
    }
    if (name == Names::Citing) {
        const auto count = TryGetInt(payload, Names::CountMember);
        return count ? Counted(*count, " citation") : "Citing";
    }
    if (name == Names::DrugMatched) return BuildDrugMatchedLabel(payload);
    if (name == Names::Tool) {
        const auto tool = TryGetString(payload, Names::NameMember);
        return tool ? "Using " + *tool : "Using a tool";
    }
    if (name == Names::Workflow) {
        const auto workflow = TryGetString(payload, Names::NameMember);
        return workflow ? *workflow + " workflow" : "Guided workflow";
    }
    // A phase name not listed above is shown as it is, so a chip still appears for it.
    return phase.Phase;
}

// Keeps the last Thinking and Writing, the first Understanding and Planning, and every other
// phase, in their original order. Thinking, Planning, Searching, Planning, Thinking, Writing
// becomes Planning, Searching, Thinking, Writing.
std::vector<ProgressChipStrip::ProgressPhase> ProgressChipStrip::DeduplicateByLabel(
    const std::vector<ProgressPhase>& phases) {
    // The indexes are signed so that -1 can stand for a phase that does not occur.
    std::ptrdiff_t lastThinking = -1;
    std::ptrdiff_t lastWriting = -1;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        if (phases[i].Phase == Names::Thinking) lastThinking = static_cast<std::ptrdiff_t>(i);
        if (phases[i].Phase == Names::Writing) lastWriting = static_cast<std::ptrdiff_t>(i);
    }
    std::vector<ProgressPhase> result;
    result.reserve(phases.size());
    // The views point into the names held by the input, which stays unchanged for the whole call.
    std::set<std::string_view> firstSeen;
    for (std::size_t i = 0; i < phases.size(); ++i) {
        const auto& name = phases[i].Phase;
        const auto index = static_cast<std::ptrdiff_t>(i);
        if (name == Names::Thinking && index != lastThinking) continue;
        if (name == Names::Writing && index != lastWriting) continue;
        if ((name == Names::Understanding || name == Names::Planning) &&
            !firstSeen.insert(name).second)
            continue;
        result.push_back(phases[i]);
    }
    return result;
}

void ProgressChipStrip::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    if (!Phases || Phases->empty()) return;
    // The live list is read where it lies; only a finished answer's is folded into a copy.
    std::vector<ProgressPhase> folded;
    if (ShowAll) folded = DeduplicateByLabel(*Phases);
    // Refers to one of the two lists without copying, so the folded one has to be declared outside
    // the condition to live as long as the drawing.
    const std::vector<ProgressPhase>& list = ShowAll ? folded : *Phases;
    // The smaller of the two numbers keeps the subtraction below from wrapping around on a short
    // list. If LatestShown were 4, ten phases would leave 6 hidden: a "+6" chip and then the
    // phases at indexes 6 to 9.
    const std::size_t shownCount = ShowAll ? list.size() : std::min(LatestShown, list.size());
    const std::size_t hidden = list.size() - shownCount;

    b.Element("div", {{"data-scope", "progress-chip-strip"}, {"class", "progress-strip"}}, [&] {
        b.Ref(strip_);
        if (hidden > 0)
            b.Element("span",
                      {{"class", "progress-strip__chip progress-strip__chip--overflow"},
                       {"title", std::to_string(hidden) + " earlier steps"}},
                      "+" + std::to_string(hidden));
        for (std::size_t i = hidden; i < list.size(); ++i) {
            // Only the newest phase can be under way, so only the last chip is marked, and none
            // once the strip is inactive.
            const bool active = IsActive && i + 1 == list.size();
            b.Element(
                "span",
                {{"class", active ? "progress-strip__chip progress-strip__chip--active"
                                  : "progress-strip__chip"},
                 {"title", list[i].Phase}},
                [&] {
                    b.Element("span", {{"class", "progress-strip__icon"}},
                              [&] { b.Markup(ChipIcon); });
                    b.Element("span", {{"class", "progress-strip__label"}}, GetChipLabel(list[i]));
                });
        }
    });
}

Runtime::Task<> ProgressChipStrip::OnAfterRenderAsync(bool) {
    // The same test for phases as in BuildRenderTree: without them no strip is drawn and strip_ is
    // not set by that render. A finished strip is left where the reader scrolled it.
    if (!IsActive || !Phases || Phases->empty()) co_return;
    try {
        co_await JS->InvokeVoidAsync(Velmora::Names::ScriptFunctions::ScrollProgressStrip, strip_);
    } catch (...) {
        // The scroll is polish only; the strip stays as rendered.
    }
}

}  // namespace Velmora::UI::Shared::Components::Chat
