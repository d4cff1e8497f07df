/*
 * Hands the page's values unchanged to the resource viewer and asks for a new render whenever the
 * parameters are set.
 */
#include "ui/pages/ViewResource.h"

#include "components/RenderTreeBuilder.h"
#include "ui/library/components/ResourceViewer.h"

namespace Velmora::Desktop::Components::Pages {

Runtime::Task<> ViewResource::OnParametersSetAsync() {
    co_await InvokeAsync([this] { StateHasChanged(); });
}

void ViewResource::BuildRenderTree(Velmora::Components::RenderTreeBuilder& b) {
    b.Component<UI::Library::ResourceViewer>([&](UI::Library::ResourceViewer& viewer) {
        viewer.Id = Id;
        viewer.Page = Page;
        viewer.Search = Search;
        viewer.Origin = Origin;
        // The only one of the five values whose name differs on the viewer.
        viewer.ResourceVersionId = VersionId;
    });
}

}  // namespace Velmora::Desktop::Components::Pages
