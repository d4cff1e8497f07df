#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Velmora::Components {

// A text that only grows, for a value a component renders again and again while it streams in
// (an answer in progress). What is once in the text never changes, so the renderer keeps the
// text's storage with the length it rendered and, on the next render, sends the new suffix
// without copying or comparing the part the page already has. Copies share one text: an append
// through any copy is seen by all. To start over, assign a new AppendOnlyText. Append and read
// it on the component's dispatcher, like the rest of a component's state.
class AppendOnlyText {
public:
    AppendOnlyText();
    explicit AppendOnlyText(std::string_view text);

    void Append(std::string_view delta);

    // Valid until the next Append.
    std::string_view View() const { return *text_; }
    std::size_t Size() const { return text_->size(); }
    bool Empty() const { return text_->empty(); }

    // The storage all copies share: the same pointer means the same text.
    std::shared_ptr<const std::string> Storage() const { return text_; }

private:
    std::shared_ptr<std::string> text_;
};

}  // namespace Velmora::Components
