/*
 * A thread-local holds the author that each new fragment copies; exchanging swaps in another and
 * returns the former one, which callers keep so they can restore it later.
 */
#include "components/RenderFragment.h"

#include "components/RenderTreeBuilder.h"

namespace Velmora::Components {

namespace {
thread_local std::shared_ptr<const RenderAuthor> currentAuthor;
}

std::shared_ptr<const RenderAuthor> RenderFragment::CurrentAuthor() {
    return currentAuthor;
}

std::shared_ptr<const RenderAuthor> RenderFragment::ExchangeCurrentAuthor(
    std::shared_ptr<const RenderAuthor> author) {
    std::swap(currentAuthor, author);
    return author;
}

void RenderFragment::operator()(RenderTreeBuilder& builder) const {
    builder.Content(*this);
}

}  // namespace Velmora::Components
