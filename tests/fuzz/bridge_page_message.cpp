// The page -> C++ path: bridge messages ("kind\n<JSON>") read by the bridge, the renderer's
// messages read by the renderer (acknowledgements, events and their arguments) and by the
// script-interop and navigation readers. The input holds several bridge messages separated by
// NUL bytes; the page says hello first, as the real page does.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "components/ChangeEventArgs.h"
#include "components/ComponentBase.h"
#include "components/KeyboardEventArgs.h"
#include "components/PointerEventArgs.h"
#include "components/Renderer.h"
#include "components/interop/BinaryDataRegistry.h"
#include "components/interop/PageJSRuntime.h"
#include "components/routing/PageNavigationManager.h"
#include "host/linux/IPagePort.h"
#include "host/linux/WebBridge.h"
#include "host/linux/WebViewRendererTransport.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/Task.h"

namespace {

namespace C = Velmora::Components;
namespace L = Velmora::Host::Linux;

class DiscardingPort : public L::IPagePort {
public:
    void RunScript(std::string) override {}
    void RequestFrame() override {}
};

// A form with handlers of the usual argument types, so that events have somewhere to go.
class Form : public C::ComponentBase {
protected:
    void BuildRenderTree(C::RenderTreeBuilder& b) override {
        b.Element("div", {}, [&] {
            b.OnClick([this](const C::MouseEventArgs& e) { last_ = e.Type; });
            b.Element("input", {}, [&] {
                b.OnKeyDown([this](const C::KeyboardEventArgs& e) { last_ = e.Key; });
                b.OnChange([this](const C::ChangeEventArgs& e) { files_ = e.Files.size(); });
                b.On<C::PointerEventArgs>(
                    "pointerdown", [this](const C::PointerEventArgs& e) { last_ = e.PointerType; });
            });
            b.Text(last_);
        });
    }

private:
    std::string last_;
    std::size_t files_ = 0;
};

const L::WebBridge::Reply kIgnoredReply{[](std::string) {}, [](std::string) {}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Reported failures (unreadable messages) are expected here; printing each costs more time
    // than reading it.
    static const bool quiet = [] {
        Velmora::Runtime::SetUnobservedTaskExceptionHandler(
            [](std::string_view, std::exception_ptr) {});
        return true;
    }();
    (void)quiet;
    Velmora::Runtime::RunLoopDispatcher dispatcher;
    DiscardingPort port;
    L::WebBridge bridge(port);
    L::WebViewRendererTransport transport(bridge);
    C::Renderer renderer(dispatcher, transport);
    C::PageJSRuntime interop(std::make_shared<C::BinaryDataRegistry>());
    C::PageNavigationManager navigation;
    interop.Attach(renderer);
    navigation.Attach(renderer, "app://velmora/", "app://velmora/");

    bridge.Receive("hello\n{}", kIgnoredReply);
    renderer.AddRootComponent<Form>();
    dispatcher.RunUntilIdle();

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (true) {
        const std::size_t end = rest.find('\0');
        bridge.Receive(rest.substr(0, end), kIgnoredReply);
        dispatcher.RunUntilIdle();
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }

    navigation.Detach();
    interop.Disconnect();
    renderer.Dispose();
    dispatcher.RunUntilIdle();
    return 0;
}
