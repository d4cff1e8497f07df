/*
 * Renders a button bar and a table from one vector of rows, and changes that vector in the click
 * handlers. Each button runs one bulk operation, while the links inside a row select or remove
 * that row by its id. Rows come from a factory member whose ids keep rising, so an id is not
 * reused when the table is cleared or refilled.
 */
#include "host/BenchTable.h"

#include <algorithm>
#include <string>

#include "components/RenderTreeBuilder.h"

namespace Velmora::Bench {

using Components::RenderTreeBuilder;

void BenchTable::BuildRenderTree(RenderTreeBuilder& b) {
    b.Element("div", {{"class", "container"}}, [&] {
        BuildButtons(b);
        BuildRows(b);
    });
}

void BenchTable::BuildButtons(RenderTreeBuilder& b) {
    const auto button = [&](const char* id, const char* label, auto action) {
        b.Element("button", {{"id", id}, {"type", "button"}}, [&] {
            b.OnClick(action);
            b.Text(label);
        });
    };
    button("run", "Create 1,000 rows", [this] { Run(1000); });
    button("runlots", "Create 10,000 rows", [this] { Run(10000); });
    button("add", "Append 1,000 rows", [this] { Append(1000); });
    button("update", "Update every 10th row", [this] { UpdateEveryTenth(); });
    button("clear", "Clear", [this] { rows_.clear(); });
    button("swaprows", "Swap rows", [this] { SwapRows(); });
}

void BenchTable::BuildRows(RenderTreeBuilder& b) {
    b.Element("table", {{"class", "table test-data"}}, [&] {
        b.Element("tbody", {{"id", "tbody"}}, [&] {
            for (const auto& row : rows_) {
                const int id = row.Id;
                // The key is the row's id, which stays with the row when others are removed or
                // swapped, as its index would not.
                b.Key(id).Element("tr", {{"class", id == selected_ ? "danger" : ""}}, [&] {
                    b.Element("td", {{"class", "col-md-1"}}, std::to_string(id));
                    b.Element("td", {{"class", "col-md-4"}}, [&] {
                        b.Element("a", {{"class", "lbl"}}, [&] {
                            // The handler holds the id by value, since a reference to the row
                            // would dangle once the vector is replaced or reallocated.
                            b.OnClick([this, id] { selected_ = id; });
                            b.Text(row.Label);
                        });
                    });
                    b.Element("td", {{"class", "col-md-1"}}, [&] {
                        b.Element("a", {{"class", "remove"}}, [&] {
                            b.OnClick([this, id] { Remove(id); });
                            b.Element("span", {{"class", "remove"}, {"aria-hidden", "true"}}, "x");
                        });
                    });
                    b.Element("td", {{"class", "col-md-6"}});
                });
            }
        });
    });
}

void BenchTable::Run(int count) {
    rows_ = factory_.Build(count);
    // Ids start at 1, so 0 means that no row is selected.
    selected_ = 0;
}

void BenchTable::Append(int count) {
    auto more = factory_.Build(count);
    rows_.insert(rows_.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
}

void BenchTable::UpdateEveryTenth() {
    // Touches indices 0, 10, 20 and so on: 100 of 1,000 rows. Each further click adds another
    // suffix to the same labels.
    for (std::size_t i = 0; i < rows_.size(); i += 10) rows_[i].Label += " !!!";
}

void BenchTable::SwapRows() {
    // Swaps the second row with the 999th; with fewer than 999 rows index 998 does not exist, and
    // the click changes nothing.
    if (rows_.size() > 998) std::swap(rows_[1], rows_[998]);
}

void BenchTable::Remove(int id) {
    std::erase_if(rows_, [id](const BenchRow& row) { return row.Id == id; });
}

}  // namespace Velmora::Bench
