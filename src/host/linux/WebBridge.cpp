/*
 * Gathers messages for the page into one script call and routes the page's own messages to
 * handlers by kind. Outgoing messages pass through Enqueue into queue_, which Flush turns into a
 * single RunScript; Send leaves that to a requested frame, SendNow does it directly. Incoming text
 * enters at Receive, which accepts nothing but the hello until Connect has set session_ and
 * connected_. PageLost resets both and empties the queue.
 */
#include "host/linux/WebBridge.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <random>
#include <stdexcept>

#include "host/linux/BridgeNames.h"
#include "host/linux/IPagePort.h"
#include "runtime/tasks/Dispatcher.h"
#include "runtime/tasks/ExceptionMessage.h"

namespace Velmora::Host::Linux {

namespace {

// Flush puts the kind unescaped between quotes in a script, so a quote or backslash must not pass:
// "a.b-1" is accepted, "a b" and the empty string are not. The unsigned char parameter keeps
// negative char values away from std::isalnum, where they are undefined.
bool IsPlainIdentifier(std::string_view kind) {
    return !kind.empty() && std::all_of(kind.begin(), kind.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

std::string NewSession() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string session;
    for (int i = 0; i < 4; ++i) {
        const auto word = device();
        // Takes a 32-bit word from its top four bits down (shift 28, 24, ... 0), eight digits a
        // word and 32 for the session.
        for (int shift = 28; shift >= 0; shift -= 4) session += kHex[(word >> shift) & 0xF];
    }
    return session;
}

}  // namespace

WebBridge::WebBridge(IPagePort& port) : port_(port) {}

WebBridge::~WebBridge() = default;

void WebBridge::SetHandler(std::string kind, Handler handler) {
    if (handler) {
        handlers_[std::move(kind)] = std::move(handler);
    } else {
        handlers_.erase(kind);
    }
}

bool WebBridge::Enqueue(std::string kind, std::string payloadJson) {
    // Checked before the connection, so a bad kind throws even when the message would be dropped.
    if (!IsPlainIdentifier(kind)) throw std::invalid_argument("invalid message kind: " + kind);
    if (!connected_) return false;
    queue_.emplace_back(std::move(kind), std::move(payloadJson));
    return true;
}

void WebBridge::Send(std::string kind, std::string payloadJson) {
    if (!Enqueue(std::move(kind), std::move(payloadJson))) return;
    if (!frameRequested_) {
        frameRequested_ = true;
        port_.RequestFrame();
    }
}

void WebBridge::SendNow(std::string kind, std::string payloadJson) {
    if (!Enqueue(std::move(kind), std::move(payloadJson))) return;
    // A frame already requested finds the queue empty and sends nothing.
    Flush();
}

void WebBridge::Flush() {
    // Cleared ahead of the early return; otherwise a frame that finds nothing to send would keep
    // later Sends from requesting another.
    frameRequested_ = false;
    if (queue_.empty() || !connected_) return;
    std::string script;
    script.reserve(128);
    script += "window.";
    script += BridgeNames::PageReceiver;
    script += ".receive(\"" + session_ + "\",[";
    bool first = true;
    // Payloads go in as raw JSON: kind a with payload 1 and kind b with an empty one give
    // [["a",1],["b",null]].
    for (const auto& [kind, payload] : queue_) {
        if (!first) script += ',';
        first = false;
        script += "[\"" + kind + "\",";
        script += payload.empty() ? "null" : payload;
        script += ']';
    }
    script += "]);";
    queue_.clear();
    port_.RunScript(std::move(script));
}

void WebBridge::Receive(std::string_view message, Reply reply) {
    const auto newline = message.find('\n');
    // Without a newline the whole message is the kind and the payload stays empty.
    std::string kind(message.substr(0, newline));
    std::string payload(newline == std::string_view::npos ? std::string_view()
                                                          : message.substr(newline + 1));
    if (kind == BridgeNames::HelloKind) {
        Connect(std::move(reply));
        return;
    }
    if (!connected_) {
        reply.Error("the page is not connected");
        return;
    }
    Dispatch(std::move(kind), std::move(payload), std::move(reply));
}

void WebBridge::Connect(Reply reply) {
    // Ends the old connection first, so subscribers get Disconnected before the Connected of the
    // new session.
    if (connected_) PageLost("the page connected again");
    session_ = NewSession();
    connected_ = true;
    reply.Value("{\"session\":\"" + session_ + "\"}");
    Connected.Raise();
}

void WebBridge::Dispatch(std::string kind, std::string payload, Reply reply) {
    auto handler = handlers_.find(kind);
    if (handler == handlers_.end()) {
        reply.Error("no handler for message kind '" + kind + "'");
        return;
    }
    Runtime::Task<std::string> task;
    // A handler can throw before it returns a task; the page then gets an error just as for a
    // faulted task.
    try {
        task = handler->second(std::move(payload));
    } catch (...) {
        reply.Error(Runtime::ExceptionMessage(std::current_exception()));
        return;
    }
    // The reply must go out on the UI thread, whichever thread completes the handler's task.
    auto dispatcher = Runtime::Dispatcher::CurrentLink();
    task.OnCompleted([task, reply = std::move(reply), dispatcher] {
        Runtime::RunOn(dispatcher, [task, reply] {
            if (task.IsFaulted()) {
                reply.Error(Runtime::ExceptionMessage(task.Exception()));
            } else {
                std::string json = task.Result();
                reply.Value(json.empty() ? "null" : std::move(json));
            }
        });
    });
}

void WebBridge::PageLost(const std::string& reason) {
    queue_.clear();
    // A repeated loss raises no second Disconnected.
    if (!connected_) return;
    connected_ = false;
    session_.clear();
    Disconnected.Raise(reason);
}

}  // namespace Velmora::Host::Linux
