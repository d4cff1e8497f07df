#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "components/IHandleEvent.h"

namespace Velmora::Components {

class RenderTreeBuilder;

// Who wrote a piece of render tree: the component whose handlers it binds to and whose
// style-scope attribute its elements carry.
struct RenderAuthor {
    std::weak_ptr<IHandleEvent> Receiver;
    std::string StyleScope;
};

// A piece of render tree that one component writes and another renders (child content, item
// templates, layout bodies). It remembers the component that was rendering when it was created,
// so its elements keep that component's style scope and its handlers re-render that component.
// Capture by value what it uses: it runs later, inside the child's render.
class RenderFragment {
public:
    RenderFragment() = default;

    template <class F>
    requires(std::invocable<F&, RenderTreeBuilder&> &&
             !std::is_same_v<std::remove_cvref_t<F>, RenderFragment>) RenderFragment(F&& function)
        : function_(std::forward<F>(function)), author_(CurrentAuthor()) {}

    explicit operator bool() const { return static_cast<bool>(function_); }

    // Writes the fragment into `builder` (the same as builder.Content(*this)).
    void operator()(RenderTreeBuilder& builder) const;

    const std::function<void(RenderTreeBuilder&)>& Function() const { return function_; }
    const std::shared_ptr<const RenderAuthor>& Author() const { return author_; }

private:
    friend class RenderTreeBuilder;

    // The author of the render in progress on this thread, or null outside a render.
    static std::shared_ptr<const RenderAuthor> CurrentAuthor();
    static std::shared_ptr<const RenderAuthor> ExchangeCurrentAuthor(
        std::shared_ptr<const RenderAuthor> author);

    std::function<void(RenderTreeBuilder&)> function_;
    std::shared_ptr<const RenderAuthor> author_;
};

}  // namespace Velmora::Components
