#pragma once

#include <vector>

#include "components/ComponentBase.h"
#include "host/BenchRows.h"

namespace Velmora::Bench {

// The framework's side of the end-to-end benchmark: the table and the buttons of the well-known
// JS framework benchmark as a component (pages/vanilla.js is the same in plain JavaScript).
class BenchTable : public Components::ComponentBase {
protected:
    void BuildRenderTree(Components::RenderTreeBuilder& builder) override;

private:
    void BuildButtons(Components::RenderTreeBuilder& builder);
    void BuildRows(Components::RenderTreeBuilder& builder);
    void Run(int count);
    void Append(int count);
    void UpdateEveryTenth();
    void SwapRows();
    void Remove(int id);

    BenchRows factory_;
    std::vector<BenchRow> rows_;
    int selected_ = 0;
};

}  // namespace Velmora::Bench
