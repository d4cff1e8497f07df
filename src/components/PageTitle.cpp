/*
 * Renders the child content into a separate builder, so that only its collected text reaches the
 * page, as the title.
 */
#include "components/PageTitle.h"

namespace Velmora::Components {

void PageTitle::BuildRenderTree(RenderTreeBuilder& builder) {
    std::string title;
    {
        RenderTreeBuilder content;
        content.Content(ChildContent);
        title = content.CollectText();
    }
    builder.DocumentTitle(title);
}

}  // namespace Velmora::Components
