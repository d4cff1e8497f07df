#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"

namespace Velmora::UI::Shared::Components {

// The plain busy indicator of content areas, with an optional message under it; true
// AbsolutePositioning lays spinner and message over the content.
class LoadingSpinner : public Velmora::Components::ComponentBase {
public:
    LoadingSpinner();

    std::optional<std::string> Message;       // parameter
    std::optional<bool> AbsolutePositioning;  // parameter

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;

private:
    void BuildMessage(Velmora::Components::RenderTreeBuilder& builder, bool overlaid) const;
};

}  // namespace Velmora::UI::Shared::Components
