#pragma once

#include <string_view>

namespace Velmora::UI::Shared::Components::Chat {

// The phase names of a streamed answer's progress events and the payload members the chips read
// (docs/component-protocol.md, "Tags inside answer text").
struct ProgressPhaseNames {
    static constexpr std::string_view Thinking = "thinking";            // last occurrence kept
    static constexpr std::string_view Writing = "writing";              // last occurrence kept
    static constexpr std::string_view Understanding = "understanding";  // first occurrence kept
    static constexpr std::string_view Planning = "planning";            // first occurrence kept
    static constexpr std::string_view Reviewing = "reviewing";
    static constexpr std::string_view Retrieving = "retrieving";
    static constexpr std::string_view Searching = "searching";
    static constexpr std::string_view Found = "found";
    static constexpr std::string_view Reading = "reading";
    static constexpr std::string_view Citing = "citing";
    static constexpr std::string_view DrugMatched = "drug_matched";
    static constexpr std::string_view Tool = "tool";
    static constexpr std::string_view Workflow = "workflow";

    static constexpr std::string_view SourceMember = "source";
    static constexpr std::string_view QueryMember = "query";
    static constexpr std::string_view CountMember = "count";
    static constexpr std::string_view GenericMember = "generic";
    static constexpr std::string_view BrandMember = "brand";
    static constexpr std::string_view NameMember = "name";
};

}  // namespace Velmora::UI::Shared::Components::Chat
