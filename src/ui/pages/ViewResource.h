#pragma once

#include <optional>
#include <string>

#include "components/ComponentBase.h"

namespace Velmora::Desktop::Components::Pages {

// The document viewer's page. Its five values come from the address's query as they are; the
// viewer decides what to load from them.
class ViewResource : public Velmora::Components::ComponentBase {
public:
    std::optional<int> Id;
    std::optional<int> Page;
    std::optional<std::string> Search;
    std::optional<std::string> Origin;
    std::optional<int> VersionId;

protected:
    Runtime::Task<> OnParametersSetAsync() override;
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
};

}  // namespace Velmora::Desktop::Components::Pages
