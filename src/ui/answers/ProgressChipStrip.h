#pragma once

#include <boost/json/value.hpp>

#include <optional>
#include <string>
#include <vector>

#include "components/ComponentBase.h"
#include "components/ElementReference.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"

namespace Velmora::UI::Shared::Components::Chat {

// The work steps of an answer as a row of chips: the latest four while the answer streams, every
// step (repeats folded) under a finished answer.
class ProgressChipStrip : public Velmora::Components::ComponentBase {
public:
    struct ProgressPhase {
        std::string Phase;
        std::optional<boost::json::value> Payload;  // a copy, independent of its source document

        friend bool operator==(const ProgressPhase&, const ProgressPhase&) = default;
    };

    // Parameters.
    std::shared_ptr<const std::vector<ProgressPhase>> Phases;
    bool IsActive = true;
    bool ShowAll = false;

    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};

    static constexpr std::size_t LatestShown = 4;

    static std::vector<ProgressPhase> DeduplicateByLabel(const std::vector<ProgressPhase>& phases);
    static std::string GetChipLabel(const ProgressPhase& phase);
    static std::string BuildDrugMatchedLabel(const std::optional<boost::json::value>& payload);
    static std::optional<std::string> TryGetString(const std::optional<boost::json::value>& payload,
                                                   std::string_view name);
    static std::optional<std::string> TryGetShortQuery(
        const std::optional<boost::json::value>& payload);
    static std::optional<int> TryGetInt(const std::optional<boost::json::value>& payload,
                                        std::string_view name);

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;

private:
    Velmora::Components::ElementReference strip_;
};

}  // namespace Velmora::UI::Shared::Components::Chat
