/*
 * Renders a file input and wraps each file the page reports in a BrowserFile that can read its
 * content later.
 */
#include "components/forms/InputFile.h"

namespace Velmora::Components {

void InputFile::BuildRenderTree(RenderTreeBuilder& builder) {
    builder.Element("input", [&] {
        builder.Attribute("type", "file");
        // A type given by the parent is skipped, so the input stays a file input.
        HtmlAttribute::WriteAll(builder, Attributes, {"type"});
        builder.Ref(element_);
        builder.OnChange(
            [this](const ChangeEventArgs& change) { return HandleChangeAsync(change); });
    });
}

Runtime::Task<> InputFile::HandleChangeAsync(const ChangeEventArgs& change) {
    InputFileChangeEventArgs args;
    std::weak_ptr<IJSRuntime> runtime = JS.Get();
    for (std::size_t i = 0; i < change.Files.size(); ++i) {
        // The index i and the element are what a later read sends to the page to find this file.
        args.Files.push_back(
            std::make_shared<const BrowserFile>(change.Files[i], runtime, element_, i));
    }
    return OnChange.InvokeAsync(args);
}

}  // namespace Velmora::Components
