/*
 * Draws a modal image overlay and attaches a script-side zoom to its image. ShowAsync sets the
 * URL, asks for a redraw and, after a delay, obtains a zoom handle from the module imported on the
 * first render; the toolbar buttons work through that handle and Close releases it. These
 * coroutines can overlap at their awaits, so showCount_ changes on each show and close, and a show
 * that resumes to find a newer number gives way.
 */
#include "ui/library/components/ImageViewer.h"

#include "components/EventFlags.h"
#include "components/RenderTreeBuilder.h"
#include "components/interop/InteropProtocol.h"
#include "runtime/tasks/TaskCombinators.h"
#include "ui/shell/components/Icon.h"
#include "web/Names.h"

namespace Velmora::UI::Library {

namespace {

namespace Icons = Velmora::Names::Icons;
using Velmora::UI::Shared::Components::Icon;

using Velmora::Components::EventFlags;
using Velmora::Components::JSObjectReference;
using Velmora::Components::RenderTreeBuilder;
namespace ZoomFunctions = Names::ImageZoomFunctions;

}  // namespace

Runtime::Task<> ImageViewer::ShowAsync(std::string url) {
    // This call's own number, compared after the awaits. If one show takes 5 and another takes 6
    // during the first one's delay, the first resumes, sees 5 != 6 and leaves the overlay to the
    // second.
    const std::uint64_t show = ++showCount_;
    imageUrl_ = std::move(url);
    isVisible_ = true;
    StateHasChanged();
    // The zoom of an image shown before goes first: its element is being replaced.
    auto release = ReleaseHandleAsync();
    co_await release;
    // While hidden, the component draws no img at all, so the redraw requested above needs time to
    // create the element that imageElement_ refers to before the script receives it.
    auto wait = Runtime::Delay(ShowDelay);
    co_await wait;
    // Closed, shown again or gone during the wait: the newer state owns the overlay.
    if (show != showCount_ || !isVisible_ || IsDisposed() || !scriptModule_) co_return;
    auto init = scriptModule_.InvokeAsync<JSObjectReference>(ZoomFunctions::Init, imageElement_);
    JSObjectReference handle = co_await init;
    if (show != showCount_ || !isVisible_) {
        // Closed while the handle was being made: it is not kept.
        auto destroy = handle.InvokeVoidAsync(ZoomFunctions::Destroy);
        co_await destroy;
        auto dispose = handle.DisposeAsync();
        co_await dispose;
        co_return;
    }
    zoomHandle_ = handle;
}

Runtime::Task<> ImageViewer::Close() {
    // Changed before the first await, so that a ShowAsync still in progress finds a different
    // number when it resumes and does not keep a handle for a closed overlay.
    ++showCount_;
    isVisible_ = false;
    imageUrl_.reset();
    auto release = ReleaseHandleAsync();
    co_await release;
    StateHasChanged();
}

Runtime::Task<> ImageViewer::HandleBackgroundClick() {
    auto close = Close();
    co_await close;
}

Runtime::Task<> ImageViewer::ZoomIn() {
    auto call = CallHandleAsync(ZoomFunctions::ZoomIn);
    co_await call;
}

Runtime::Task<> ImageViewer::ZoomOut() {
    auto call = CallHandleAsync(ZoomFunctions::ZoomOut);
    co_await call;
}

Runtime::Task<> ImageViewer::ResetZoom() {
    auto call = CallHandleAsync(ZoomFunctions::Reset);
    co_await call;
}

Runtime::Task<> ImageViewer::CallHandleAsync(std::string_view method) {
    // There is no handle until the script has made one, nor after a completed release; a zoom
    // button pressed then does nothing.
    if (!zoomHandle_) co_return;
    auto call = zoomHandle_.InvokeVoidAsync(method);
    co_await call;
}

// Destroys the zoom in the page, then releases the handle. On a failure the handle is kept, so
// the failure is not hidden and a later close tries again.
Runtime::Task<> ImageViewer::ReleaseHandleAsync() {
    if (!zoomHandle_) co_return;
    // A copy, because zoomHandle_ may be given another handle while the calls below are awaited.
    const JSObjectReference handle = zoomHandle_;
    auto destroy = handle.InvokeVoidAsync(ZoomFunctions::Destroy);
    co_await destroy;
    auto dispose = handle.DisposeAsync();
    co_await dispose;
    // Cleared only if the member still holds the handle released here; a newer one stored
    // meanwhile stays.
    if (zoomHandle_.Id() == handle.Id()) zoomHandle_ = JSObjectReference();
}

Runtime::Task<> ImageViewer::OnAfterRenderAsync(bool firstRender) {
    // The module is imported once. Until that finishes scriptModule_ is empty, and ShowAsync shows
    // the image without zoom.
    if (!firstRender) co_return;
    auto import = JS->InvokeAsync<JSObjectReference>(
        Velmora::Components::InteropProtocol::ImportIdentifier, Names::Modules::Library);
    scriptModule_ = co_await import;
}

Runtime::Task<> ImageViewer::DisposeAsync() {
    // The zoom goes before the module whose script made it.
    if (zoomHandle_) {
        auto destroy = zoomHandle_.InvokeVoidAsync(ZoomFunctions::Destroy);
        co_await destroy;
        auto dispose = zoomHandle_.DisposeAsync();
        co_await dispose;
    }
    if (scriptModule_) {
        auto dispose = scriptModule_.DisposeAsync();
        co_await dispose;
    }
}

void ImageViewer::BuildRenderTree(RenderTreeBuilder& builder) {
    if (!isVisible_) return;
    // A modal panel: the page keeps the focus inside it and Escape presses its close button.
    builder.Element("div",
                    {{"class", "image-viewer"},
                     {"data-scope", "image-viewer"},
                     {"role", "dialog"},
                     {"aria-modal", "true"},
                     {"aria-label", (*Loc)["ImageViewer.ImageAlt"].Value()}},
                    [&] { BuildOverlay(builder); });
}

void ImageViewer::BuildOverlay(RenderTreeBuilder& builder) {
    const auto& loc = *Loc;
    // Set on the overlay's root, so a click that bubbles up from inside would also close it; the
    // parts within stop their clicks for that reason.
    builder.OnClick([this] { return HandleBackgroundClick(); });
    builder.Element("button",
                    {{"type", "button"},
                     {"class", "image-viewer__close"},
                     {"data-dismiss", "image-viewer"},
                     {"aria-label", loc["ImageViewer.Close"].Value()}},
                    [&] {
                        // Without the flag the click would go on to the root's handler and run
                        // Close a second time.
                        builder.OnClick([this] { return Close(); }, EventFlags::StopPropagation);
                        Icon::Draw(builder, Icons::Close);
                    });
    builder.Element("div", {{"class", "image-viewer__frame"}}, [&] {
        // No handler, only the flag: clicking the image must not close the viewer.
        builder.On("click", EventFlags::StopPropagation);
        builder.Element("img",
                        {{"class", "image-viewer__image"},
                         {"src", imageUrl_.value_or("")},
                         {"alt", loc["ImageViewer.ImageAlt"].Value()},
                         {"draggable", "false"}},
                        [&] { builder.Ref(imageElement_); });
    });
    builder.Element("div", {{"class", "image-viewer__toolbar"}}, [&] {
        builder.On("click", EventFlags::StopPropagation);
        // Built once, on the first draw. The table holds text keys, not texts, so the labels are
        // looked up anew at each draw.
        static const std::pair<std::string_view, std::string> zoomButtons[] = {
            {"ImageViewer.ZoomIn", Icon::Markup(Icons::ZoomIn)},
            {"ImageViewer.ZoomOut", Icon::Markup(Icons::ZoomOut)},
            {"ImageViewer.ResetZoom", Icon::Markup(Icons::ResetZoom)}};
        for (std::size_t i = 0; i < std::size(zoomButtons); ++i) {
            builder.Element("button",
                            {{"type", "button"},
                             {"class", "image-viewer__zoom"},
                             {"aria-label", loc[std::string(zoomButtons[i].first)].Value()}},
                            [&] {
                                builder.OnClick(
                                    [this, i]() -> Runtime::Task<> {
                                        // Tied to the order of zoomButtons: 0 zooms in, 1 zooms
                                        // out and what remains, 2, resets. Reordering the table
                                        // means changing these tests too.
                                        if (i == 0) return ZoomIn();
                                        if (i == 1) return ZoomOut();
                                        return ResetZoom();
                                    },
                                    EventFlags::StopPropagation);
                                builder.Markup(zoomButtons[i].second);
                            });
        }
    });
}

}  // namespace Velmora::UI::Library
