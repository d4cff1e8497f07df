/*
 * Carries script calls and callbacks over a renderer's messages, as JSON objects whose "k" entry
 * names the kind. Outgoing messages go through Send, which moves them to the renderer's
 * dispatcher; incoming ones reach the handlers that Attach registers, which settle a pending call
 * or run a callback and reply with the same id. Two pieces of state guard this traffic: renderer_
 * is null while there is no page, and alive_ tells queued work and registered handlers whether the
 * runtime still exists. Attach has to come before the first call, and Disconnect before the
 * renderer is destroyed.
 */
#include "components/interop/PageJSRuntime.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <optional>

#include "components/Renderer.h"
#include "components/interop/InteropProtocol.h"
#include "components/interop/JSDisconnectedException.h"
#include "components/interop/JSException.h"
#include "runtime/json/JsonException.h"
#include "runtime/tasks/ExceptionMessage.h"

namespace Velmora::Components {

namespace {

// A call or callback id the page sent back: a whole number in range (the page's numbers may
// arrive as doubles), else 0, which names nothing.
std::uint64_t ReadId(const boost::json::object& message, std::string_view key) {
    const auto* value = message.if_contains(key);
    if (!value || !value->is_number()) return 0;
    boost::system::error_code error;
    // The conversion succeeds for exact values alone: 7 and 7.0 give 7, while 7.5 and -1 set the
    // error and give 0. Both id counters start at 1, so 0 matches no entry.
    const auto id = value->to_number<std::uint64_t>(error);
    return error ? 0 : id;
}

std::exception_ptr UnreadableFailure(const PageMessage& message) {
    return std::make_exception_ptr(Runtime::JsonException("The page's message could not be read: " +
                                                          std::string(message.ReadError())));
}

}  // namespace

PageJSRuntime::PageJSRuntime(std::shared_ptr<BinaryDataRegistry> binaryData)
    : binaryData_(std::move(binaryData)) {}

// The flag is cleared first, so handlers and queued sends that run during the teardown do nothing.
// Disconnect then empties the pending calls while this class's ReleaseBinary can still be reached;
// in the base destructor the override is already gone.
PageJSRuntime::~PageJSRuntime() {
    *alive_ = false;
    Disconnect();
}

void PageJSRuntime::Attach(Renderer& renderer) {
    // The handlers are not unregistered by this class, so they may be run after it is gone. They
    // hold a weak pointer to the flag and test it before touching `this`.
    std::weak_ptr<bool> alive = alive_;
    renderer.RegisterMessageHandler(std::string(InteropProtocol::CallDone),
                                    [this, alive](const PageMessage& message) {
                                        auto living = alive.lock();
                                        if (living && *living) HandleCallDone(message);
                                    });
    renderer.RegisterMessageHandler(std::string(InteropProtocol::InvokeCallback),
                                    [this, alive](const PageMessage& message) {
                                        auto living = alive.lock();
                                        if (living && *living) HandleCallback(message);
                                    });
    renderer.RegisterMessageHandler(std::string(InteropProtocol::InvokeCallbacks),
                                    [this, alive](const PageMessage& message) {
                                        auto living = alive.lock();
                                        if (living && *living) HandleCallbacks(message);
                                    });
    // Stored last: calls can go out only once the handlers for their answers are in place.
    renderer_.store(&renderer);
}

void PageJSRuntime::Disconnect() {
    // The pointer is cleared before the calls are failed, so a new call made in reaction to a
    // failure finds no page and fails too, instead of being sent to the page that is leaving.
    renderer_.store(nullptr);
    FailAllCalls(std::make_exception_ptr(JSDisconnectedException()));
}

// True means the message was handed to the dispatcher, not that the page received it.
bool PageJSRuntime::Send(std::string message) {
    Renderer* renderer = renderer_.load();
    if (!renderer) return false;
    std::weak_ptr<bool> alive = alive_;
    Runtime::RunOn(&renderer->Dispatcher(), [this, alive, renderer, message = std::move(message)] {
        auto living = alive.lock();
        // The page may have been disconnected or replaced since the message was queued. Comparing
        // the pointers does not touch the old renderer, and a mismatch drops the message;
        // Disconnect has failed the pending calls by then.
        if (living && *living && renderer_.load() == renderer) renderer->SendMessage(message);
    });
    return true;
}

void PageJSRuntime::BeginInvoke(std::uint64_t callId, const JSInvocation& invocation) {
    boost::json::object message;
    message["k"] = InteropProtocol::Call;
    message["id"] = callId;
    message["f"] = invocation.Identifier;
    message["a"] = invocation.Arguments;
    message["t"] = invocation.TargetObjectId;
    message["r"] = static_cast<int>(invocation.ResultKind);
    // The call is already in the pending table here. Either Send sees no renderer and it fails
    // now, or Disconnect clears the renderer later and FailAllCalls finds it, so it does not wait
    // forever on a closed page.
    if (!Send(boost::json::serialize(message))) {
        FailCall(callId, std::make_exception_ptr(JSDisconnectedException()));
    }
}

void PageJSRuntime::HandleCallDone(const PageMessage& message) {
    const auto& json = message.Json();
    std::uint64_t id = ReadId(json, "id");
    if (!message.IsComplete()) {
        // An incomplete message still yields its id, so the failure reaches the call that was
        // waiting. If the id is unreadable too, it is 0 and FailCall ignores it.
        FailCall(id, UnreadableFailure(message));
        return;
    }
    const auto* ok = json.if_contains("ok");
    // Success needs a real boolean true: a missing "ok" or a number 1 counts as failure. A success
    // without "v" gives null, as for a script function that returns nothing.
    if (ok && ok->is_bool() && ok->get_bool()) {
        const auto* value = json.if_contains("v");
        CompleteCall(id, value ? *value : boost::json::value(nullptr));
        return;
    }
    const auto* error = json.if_contains("e");
    std::string text = error && error->is_string() ? std::string(error->get_string())
                                                   : std::string("The script call failed");
    FailCall(id, std::make_exception_ptr(JSException(text)));
}

void PageJSRuntime::HandleCallback(const PageMessage& message) {
    const auto& json = message.Json();
    std::uint64_t id = ReadId(json, "id");
    std::uint64_t callbackId = ReadId(json, "c");
    const auto* method = json.if_contains("m");
    const auto* arguments = json.if_contains("a");
    // Unreadable and malformed messages become failed tasks rather than exceptions, so they take
    // the same way to ReplyWhenDone and the page gets an answer for its id.
    Runtime::Task<boost::json::value> result =
        !message.IsComplete()
            ? Runtime::FromException<boost::json::value>(UnreadableFailure(message))
        : method && method->is_string() && arguments && arguments->is_array()
            ? InvokeCallbackAsync(callbackId, std::string(method->get_string()),
                                  arguments->get_array())
            : Runtime::FromException<boost::json::value>(std::make_exception_ptr(
                  std::invalid_argument("A callback call needs a method name and arguments")));
    ReplyWhenDone(id, std::move(result));
}

// {k, id, c, l: [[method, [arguments]], ...]}: the calls run in order, as one callback call.
void PageJSRuntime::HandleCallbacks(const PageMessage& message) {
    const auto& json = message.Json();
    const std::uint64_t id = ReadId(json, "id");
    if (!message.IsComplete()) {
        ReplyWhenDone(id, Runtime::FromException<boost::json::value>(UnreadableFailure(message)));
        return;
    }
    std::vector<CallbackCall> calls;
    const auto* list = json.if_contains("l");
    bool readable = list != nullptr && list->is_array();
    // The whole list is checked before anything runs. In [["a", [1]], ["b"]] the second entry has
    // one element instead of two, so the loop stops and "a" is not run either. An empty list is
    // readable and gives null.
    for (std::size_t i = 0; readable && i < list->get_array().size(); ++i) {
        const auto& entry = list->get_array()[i];
        readable = entry.is_array() && entry.get_array().size() == 2 &&
                   entry.get_array()[0].is_string() && entry.get_array()[1].is_array();
        if (readable)
            calls.push_back(
                {std::string(entry.get_array()[0].get_string()), entry.get_array()[1].get_array()});
    }
    if (!readable) {
        ReplyWhenDone(
            id, Runtime::FromException<boost::json::value>(std::make_exception_ptr(
                    std::invalid_argument("Callback calls need method names and arguments"))));
        return;
    }
    // What the calls ask to render, they render together: one render of each component and one
    // batch for all the calls that complete at once (an answer's deltas, for one).
    std::optional<Renderer::BatchScope> together;
    if (Renderer* renderer = renderer_.load()) together.emplace(*renderer);
    auto result = InvokeCallbacksAsync(ReadId(json, "c"), std::move(calls));
    // The scope ends when the task is returned, before the reply is attached. Calls that continue
    // later, after a wait, are therefore outside it.
    together.reset();
    ReplyWhenDone(id, std::move(result));
}

void PageJSRuntime::ReplyWhenDone(std::uint64_t id, Runtime::Task<boost::json::value> result) {
    std::weak_ptr<bool> alive = alive_;
    // The continuation holds its own copy of the task to read the outcome from. A false from Send
    // is ignored, because without a page there is nobody to answer.
    result.OnCompleted([this, alive, id, result] {
        auto living = alive.lock();
        if (!living || !*living) return;
        boost::json::object reply;
        reply["k"] = InteropProtocol::CallbackDone;
        reply["id"] = id;
        if (auto failure = result.Exception()) {
            reply["ok"] = false;
            reply["e"] = Runtime::ExceptionMessage(failure);
        } else {
            reply["ok"] = true;
            reply["v"] = result.Result();
        }
        Send(boost::json::serialize(reply));
    });
}

void PageJSRuntime::OnCallbackReleased(std::uint64_t callbackId) {
    boost::json::object message;
    message["k"] = InteropProtocol::ReleaseCallback;
    message["c"] = callbackId;
    Send(boost::json::serialize(message));
}

Runtime::Task<> PageJSRuntime::OnObjectDisposedAsync(std::uint64_t objectId) {
    boost::json::object message;
    message["k"] = InteropProtocol::DisposeObject;
    message["o"] = objectId;
    Send(boost::json::serialize(message));
    // Completes without waiting for the page, and also when no page is attached: the message needs
    // no answer.
    return Runtime::CompletedTask();
}

std::string PageJSRuntime::RegisterBinary(const JSBinaryData& data) {
    if (!data.Bytes) throw std::invalid_argument("Binary data without bytes");
    // The address is the path prefix followed by the registry's token. ReleaseBinary cuts the same
    // prefix off to get the token back, and ignores addresses that do not start with it.
    return std::string(InteropProtocol::BinaryPathPrefix) +
           binaryData_->Add(data.Bytes, data.ContentType);
}

void PageJSRuntime::ReleaseBinary(const std::string& address) {
    std::string_view token(address);
    if (token.starts_with(InteropProtocol::BinaryPathPrefix)) {
        binaryData_->Remove(token.substr(InteropProtocol::BinaryPathPrefix.size()));
    }
}

}  // namespace Velmora::Components
