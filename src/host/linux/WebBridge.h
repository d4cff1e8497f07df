#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/tasks/Event.h"
#include "runtime/tasks/Task.h"

namespace Velmora::Host::Linux {

class IPagePort;

// The message channel between C++ and the page. Messages have a kind (a plain identifier) and a
// JSON payload. Page -> C++ messages are answered (the handler's task gives the JSON reply, its
// exception the page's rejection); C++ -> page messages are delivered in order, either with the
// next display frame (Send: render batches, all of one frame in one script call) or at once
// (SendNow: script calls, replies, acknowledgements, which someone awaits; whatever is queued for
// the frame goes out with them so that the order holds). A page connects with a hello message; a
// reload or a crashed web process ends the connection, and queued messages of the lost page are
// dropped.
class WebBridge {
public:
    using Handler = std::function<Runtime::Task<std::string>(std::string payload)>;

    struct Reply {
        std::function<void(std::string json)> Value;
        std::function<void(std::string message)> Error;
    };

    explicit WebBridge(IPagePort& port);
    ~WebBridge();
    WebBridge(const WebBridge&) = delete;
    WebBridge& operator=(const WebBridge&) = delete;

    // One handler per kind; a later call replaces it, an empty handler removes it.
    void SetHandler(std::string kind, Handler handler);

    // Queues a message for the connected page. Throws std::invalid_argument for a kind that is
    // not a plain identifier. Messages sent while no page is connected are dropped.
    void Send(std::string kind, std::string payloadJson);
    // As Send, but delivered at once together with every message queued before it.
    void SendNow(std::string kind, std::string payloadJson);

    bool IsConnected() const { return connected_; }
    const std::string& Session() const { return session_; }

    Runtime::Event<> Connected;
    Runtime::Event<std::string> Disconnected;  // the reason, for the log

    // Called by the view host.
    void Receive(std::string_view message, Reply reply);
    void Flush();
    void PageLost(const std::string& reason);

private:
    bool Enqueue(std::string kind, std::string payloadJson);
    void Connect(Reply reply);
    void Dispatch(std::string kind, std::string payload, Reply reply);

    IPagePort& port_;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::vector<std::pair<std::string, std::string>> queue_;
    std::string session_;
    bool connected_ = false;
    bool frameRequested_ = false;
};

}  // namespace Velmora::Host::Linux
