#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "components/ComponentBase.h"
#include "components/ElementReference.h"
#include "components/Inject.h"
#include "components/interop/IJSRuntime.h"
#include "components/interop/JSObjectReference.h"
#include "components/localization/IStringLocalizer.h"
#include "ui/shell/localization/SharedResource.h"

namespace Velmora::UI::Library {

// A full-screen overlay showing one image of a chat message with zoom buttons. The zoom is done
// by the page's image-zoom module, imported on the first render and driven through one handle
// per shown image. A click on the background or the close button closes it.
class ImageViewer : public Velmora::Components::ComponentBase {
public:
    // The wait after showing, so that the overlay and its image element are on the page.
    static constexpr std::chrono::milliseconds ShowDelay{50};

    Velmora::Components::Inject<Velmora::Components::IJSRuntime> JS{this};
    Velmora::Components::Inject<
        Velmora::Components::IStringLocalizer<UI::Shared::Localization::SharedResource>>
        Loc{this};

    Runtime::Task<> ShowAsync(std::string url);
    Runtime::Task<> Close();
    Runtime::Task<> HandleBackgroundClick();
    Runtime::Task<> ZoomIn();
    Runtime::Task<> ZoomOut();
    Runtime::Task<> ResetZoom();

    bool IsVisible() const { return isVisible_; }
    const std::optional<std::string>& ImageUrl() const { return imageUrl_; }
    bool HasZoomHandle() const { return static_cast<bool>(zoomHandle_); }

protected:
    void BuildRenderTree(Velmora::Components::RenderTreeBuilder& builder) override;
    Runtime::Task<> OnAfterRenderAsync(bool firstRender) override;
    Runtime::Task<> DisposeAsync() override;

private:
    void BuildOverlay(Velmora::Components::RenderTreeBuilder& builder);

    Runtime::Task<> CallHandleAsync(std::string_view method);
    Runtime::Task<> ReleaseHandleAsync();

    std::optional<std::string> imageUrl_;
    Velmora::Components::ElementReference imageElement_;
    Velmora::Components::JSObjectReference scriptModule_;
    Velmora::Components::JSObjectReference zoomHandle_;
    bool isVisible_ = false;
    // Counts the shows: a show whose wait ends after a newer show or a close goes no further.
    std::uint64_t showCount_ = 0;
};

}  // namespace Velmora::UI::Library
