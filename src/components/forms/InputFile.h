#pragma once

#include <vector>

#include "components/ComponentBase.h"
#include "components/ElementReference.h"
#include "components/EventCallback.h"
#include "components/Inject.h"
#include "components/elements/HtmlAttribute.h"
#include "components/forms/InputFileChangeEventArgs.h"
#include "components/interop/IJSRuntime.h"

namespace Velmora::Components {

// <input type="file">: OnChange receives the chosen files, whose content is read from the page
// through the script runtime (BrowserFile::OpenReadStream).
class InputFile : public ComponentBase {
public:
    EventCallback<InputFileChangeEventArgs> OnChange;  // parameter
    std::vector<HtmlAttribute> Attributes;             // parameter: id, accept, multiple, style...

    Inject<IJSRuntime> JS{this};

    const ElementReference& Element() const { return element_; }

protected:
    void BuildRenderTree(RenderTreeBuilder& builder) override;

private:
    Runtime::Task<> HandleChangeAsync(const ChangeEventArgs& change);

    ElementReference element_;
};

}  // namespace Velmora::Components
