// The image viewer's states and its conversation with the page's image-zoom module, played by the
// recording fake script runtime.
#include <gtest/gtest.h>

#include "components/localization/StringResourceCatalog.h"
#include "components/testing/FakeJSRuntime.h"
#include "components/testing/TestRenderer.h"
#include "runtime/di/ServiceCollection.h"
#include "support/shared/FakeAppStorage.h"
#include "ui/library/components/ImageViewer.h"
#include "ui/shell/UiShellServices.h"
#include "web/Names.h"

namespace Velmora::UI::Library {
namespace {

namespace Zoom = Names::ImageZoomFunctions;
using Velmora::Components::Testing::FakeJSRuntime;
using Velmora::Components::Testing::TestRenderer;

// Renders a real ImageViewer on a test page whose script side is js_. Render has to come before
// the other helpers, since it sets up the import and learns the module's id, which Inits and
// HandleCalls use to tell module calls from handle calls.
class ImageViewerTest : public testing::Test {
protected:
    ImageViewerTest() {
        Runtime::ServiceCollection services;
        services.AddSingleton<Velmora::Shared::Services::IAppStorage>(
            std::make_shared<Velmora::Shared::Testing::FakeAppStorage>());
        UI::Shared::UiShellServices::Add(
            services, std::make_shared<Velmora::Components::StringResourceCatalog>());
        // The viewer and the test share this one object, so calls made by the component can be
        // read back from js_.
        services.AddSingleton<Velmora::Components::IJSRuntime>(js_);
        page_ = std::make_unique<TestRenderer>(services.BuildServiceProvider());
    }

    // Renders the viewer; with `moduleReady` false the module's import stays pending.
    std::shared_ptr<ImageViewer> Render(bool moduleReady = true) {
        // The import is set up before rendering, so its answer is in place whenever the viewer
        // asks for it. When it is held back, module_ stays 0.
        if (moduleReady)
            module_ = js_->SetupModule(std::string(Names::Modules::Library));
        else
            js_->Setup("import " + std::string(Names::Modules::Library)).Holds();
        auto viewer = page_->Render<ImageViewer>();
        page_->RunUntilIdle();
        return viewer;
    }
    // Returns the task without running it to its end, so a test can close the viewer or show
    // another image in between. The lambda keeps its own copies of viewer and url because it can
    // outlive this call.
    Runtime::Task<> Show(const std::shared_ptr<ImageViewer>& viewer, std::string url) {
        return viewer->InvokeAsync([viewer, url] { return viewer->ShowAsync(url); });
    }
    void Run(const Runtime::Task<>& task) {
        page_->Dispatcher().RunUntilComplete(task, std::chrono::seconds(5));
    }
    std::vector<FakeJSRuntime::Call> Inits() const { return js_->CallsTo(Zoom::Init, module_); }
    // The script calls made on objects other than the module (the zoom handles).
    std::vector<std::string> HandleCalls() const {
        std::vector<std::string> calls;
        // Calls with target id 0 have no handle and are skipped. Each entry joins function and
        // target with an @, so a test can check both at once.
        for (const auto& call : js_->Calls())
            if (call.TargetObjectId != 0 && call.TargetObjectId != module_)
                calls.push_back(call.Identifier + "@" + std::to_string(call.TargetObjectId));
        return calls;
    }

    std::shared_ptr<FakeJSRuntime> js_ = std::make_shared<FakeJSRuntime>();
    std::unique_ptr<TestRenderer> page_;
    std::uint64_t module_ = 0;
};

TEST_F(ImageViewerTest, ShowsZoomsAndClosesOnTheBackgroundOnly) {
    const auto viewer = Render();
    EXPECT_EQ(page_->TryFind(".image-viewer"), nullptr);
    Run(Show(viewer, "https://cdn.example.org/figure.png"));
    ASSERT_EQ(Inits().size(), 1u);
    EXPECT_TRUE(Inits()[0].ElementArgument(0).IsSet());
    EXPECT_EQ(page_->Find(".image-viewer__image").GetAttribute("src"),
              "https://cdn.example.org/figure.png");

    // The buttons are clicked in page order, which the three recorded calls below confirm as zoom
    // in, zoom out and reset.
    for (auto* button : page_->FindAll(".image-viewer__zoom")) page_->Click(*button);
    // A click on the image stops at its frame: nothing of the component receives it.
    EXPECT_THROW(page_->Click(page_->Find(".image-viewer__image")), std::runtime_error);
    EXPECT_TRUE(viewer->IsVisible()) << "clicks on the image and the toolbar stay inside";
    const auto zoomCalls = HandleCalls();
    ASSERT_EQ(zoomCalls.size(), 3u);
    EXPECT_TRUE(zoomCalls[0].starts_with(std::string(Zoom::ZoomIn) + "@"));
    EXPECT_TRUE(zoomCalls[1].starts_with(std::string(Zoom::ZoomOut) + "@"));
    EXPECT_TRUE(zoomCalls[2].starts_with(std::string(Zoom::Reset) + "@"));

    page_->Click(page_->Find(".image-viewer"));
    EXPECT_FALSE(viewer->IsVisible());
    EXPECT_EQ(page_->TryFind(".image-viewer"), nullptr);
    // The substring is the @ and the id from the zoom-in call, so destroy must go to the very
    // handle the buttons used.
    EXPECT_EQ(HandleCalls().back(),
              std::string(Zoom::Destroy) + zoomCalls[0].substr(zoomCalls[0].find('@')));
    EXPECT_EQ(js_->DisposedObjects().size(), 1u) << "the handle is released";

    // Closing again only renders.
    const auto calls = js_->Calls().size();
    Run(viewer->InvokeAsync([viewer] { return viewer->Close(); }));
    EXPECT_EQ(js_->Calls().size(), calls);
}

TEST_F(ImageViewerTest, BeforeTheModuleIsReadyTheImageShowsWithoutZoom) {
    const auto viewer = Render(/*moduleReady=*/false);
    Run(Show(viewer, "https://cdn.example.org/a.png"));
    EXPECT_TRUE(viewer->IsVisible());
    EXPECT_FALSE(viewer->HasZoomHandle());
    // Counted after the show, so the comparison at the end covers just the zoom and close clicks.
    const auto calls = js_->Calls().size();
    for (auto* button : page_->FindAll(".image-viewer__zoom")) page_->Click(*button);
    page_->Click(page_->Find(".image-viewer__close"));
    EXPECT_FALSE(viewer->IsVisible());
    EXPECT_EQ(js_->Calls().size(), calls) << "neither zoom nor close calls the page";
    js_->DisconnectPage();  // ends the pending import
    page_->RunUntilIdle();
}

TEST_F(ImageViewerTest, OnlyTheLatestShowGetsAZoomAndAnEarlierZoomIsDestroyedFirst) {
    const auto viewer = Render();
    // Closed during the wait: no zoom is made for an image no longer shown.
    auto closedEarly = Show(viewer, "https://cdn.example.org/a.png");
    // Close runs to its end while the show is still held in closedEarly, and only then is the show
    // waited for.
    Run(viewer->InvokeAsync([viewer] { return viewer->Close(); }));
    Run(closedEarly);
    EXPECT_TRUE(Inits().empty());

    // Replaced during the wait: one zoom, for the image shown last.
    auto replaced = Show(viewer, "https://cdn.example.org/b.png");
    auto latest = Show(viewer, "https://cdn.example.org/c.png");
    Run(replaced);
    Run(latest);
    // The count covers the whole test so far: the closed show, the replaced one and the latest
    // have led to a single init.
    ASSERT_EQ(Inits().size(), 1u);
    EXPECT_TRUE(viewer->HasZoomHandle());

    // Shown again while zoomed: the earlier handle is destroyed and released before the next init.
    Run(Show(viewer, "https://cdn.example.org/d.png"));
    ASSERT_EQ(Inits().size(), 2u);
    std::vector<std::string> order;
    // Keeps the calls in recorded order and drops the rest, which leaves init for c.png, destroy
    // of its handle, then init for d.png.
    for (const auto& call : js_->Calls())
        if (call.Identifier == Zoom::Init || call.Identifier == Zoom::Destroy)
            order.push_back(call.Identifier);
    EXPECT_EQ(order, (std::vector<std::string>{std::string(Zoom::Init), std::string(Zoom::Destroy),
                                               std::string(Zoom::Init)}));
    // Only the handle of c.png has been released; the one for d.png is still in use, and so is the
    // module.
    EXPECT_EQ(js_->DisposedObjects().size(), 1u);
}

TEST_F(ImageViewerTest, DisposalReleasesTheHandleThenTheModule) {
    const auto viewer = Render();
    Run(Show(viewer, "https://cdn.example.org/a.png"));
    // Removing the component is what starts the disposal; RunUntilIdle lets its asynchronous steps
    // finish before the releases are read.
    page_->Remove(*viewer);
    page_->RunUntilIdle();
    const auto& disposed = js_->DisposedObjects();
    ASSERT_EQ(disposed.size(), 2u);
    // The first object released is the zoom handle, and the last check ties it to the destroy call
    // by the same id.
    EXPECT_NE(disposed[0], module_);
    EXPECT_EQ(disposed[1], module_);
    EXPECT_EQ(HandleCalls().back(), std::string(Zoom::Destroy) + "@" + std::to_string(disposed[0]));
}

}  // namespace
}  // namespace Velmora::UI::Library
