/*
 * Plays the page for script calls in tests. BeginInvoke records a call, looks up its script in
 * setups_, and either answers at once through CompleteCall or FailCall or parks the call in held_,
 * to be ended by Complete, Fail or DisconnectPage. In the other direction, InvokeCallbackJsonAsync
 * calls into C++ and reports failures as JSException. A script must be set up before the call it
 * answers, as an unscripted call gets its default outcome immediately.
 */
#include "components/testing/FakeJSRuntime.h"

#include <algorithm>
#include <stdexcept>

#include <boost/json/object.hpp>

#include "components/interop/InteropProtocol.h"
#include "components/interop/JSDisconnectedException.h"
#include "components/interop/JSException.h"
#include "runtime/tasks/TaskCanceledException.h"

namespace Velmora::Components::Testing {

namespace {

// References travel as JSON objects with a tag member holding the id. A non-object, a missing tag
// or a non-numeric id throws std::invalid_argument; a number that doesn't fit, such as -1, makes
// to_number throw.
std::uint64_t TaggedId(const boost::json::value& value, std::string_view tag) {
    const auto* object = value.if_object();
    const auto* id = object ? object->if_contains(tag) : nullptr;
    if (!id || !id->is_number()) {
        throw std::invalid_argument("The argument is not a reference tagged '" + std::string(tag) +
                                    "'");
    }
    return id->to_number<std::uint64_t>();
}

boost::json::value ObjectResult(std::uint64_t id) {
    boost::json::object result;
    result[InteropProtocol::ObjectTag] = id;
    return result;
}

}  // namespace

ElementReference FakeJSRuntime::Call::ElementArgument(std::size_t index) const {
    return ElementReference{TaggedId(Arguments.at(index), InteropProtocol::ElementTag)};
}

std::uint64_t FakeJSRuntime::Call::CallbackArgument(std::size_t index) const {
    return TaggedId(Arguments.at(index), InteropProtocol::CallbackTag);
}

std::uint64_t FakeJSRuntime::Call::ObjectArgument(std::size_t index) const {
    return TaggedId(Arguments.at(index), InteropProtocol::ObjectTag);
}

// Binary arguments travel as an address, which is looked up in the runtime's table. The Live flag
// isn't checked, so bytes can be read after release, and the result is a copy. Owner is a plain
// pointer, so the runtime must outlive the Call.
std::vector<std::uint8_t> FakeJSRuntime::Call::BinaryArgument(std::size_t index) const {
    const auto* object = Arguments.at(index).if_object();
    const auto* address = object ? object->if_contains(InteropProtocol::BinaryTag) : nullptr;
    if (!address || !address->is_string())
        throw std::invalid_argument("The argument is not binary data");
    auto found = Owner->binaries_.find(std::string_view(address->get_string()));
    if (found == Owner->binaries_.end()) throw std::invalid_argument("Unknown binary data");
    return *found->second.Bytes;
}

FakeJSRuntime::CallSetup& FakeJSRuntime::CallSetup::ReturnsJson(boost::json::value value) {
    outcome_ = Outcome::Value;
    value_ = std::move(value);
    return *this;
}

// Returns the id instead of *this, so it ends a chain. The id is made here, once, so that the
// object's own methods can be scripted before the call happens; calls answered by this setup share
// it.
std::uint64_t FakeJSRuntime::CallSetup::ReturnsObject() {
    outcome_ = Outcome::Object;
    objectId_ = owner_->NewObjectId();
    return objectId_;
}

FakeJSRuntime::CallSetup& FakeJSRuntime::CallSetup::Fails(std::string message) {
    outcome_ = Outcome::Failure;
    message_ = std::move(message);
    return *this;
}

FakeJSRuntime::CallSetup& FakeJSRuntime::CallSetup::Disconnects() {
    outcome_ = Outcome::Disconnect;
    return *this;
}

FakeJSRuntime::CallSetup& FakeJSRuntime::CallSetup::Cancels() {
    outcome_ = Outcome::Cancel;
    return *this;
}

FakeJSRuntime::CallSetup& FakeJSRuntime::CallSetup::Responds(
    std::function<boost::json::value(const Call&)> respond) {
    outcome_ = Outcome::Computed;
    respond_ = std::move(respond);
    return *this;
}

FakeJSRuntime::CallSetup& FakeJSRuntime::CallSetup::Holds() {
    outcome_ = Outcome::Hold;
    return *this;
}

// For example, "velmoraChat.start" on the global object gives "0/velmoraChat.start". The digits
// end at the first slash, so slashes in the identifier can't make two keys clash.
std::string FakeJSRuntime::KeyOf(std::string_view identifier, std::uint64_t targetObjectId) {
    return std::to_string(targetObjectId) + "/" + std::string(identifier);
}

FakeJSRuntime::CallSetup& FakeJSRuntime::Setup(std::string identifier,
                                               std::uint64_t targetObjectId) {
    // A repeated Setup returns the same object, so a later outcome replaces the earlier one.
    auto& setup = setups_[KeyOf(identifier, targetObjectId)];
    // The constructor is private, so std::make_unique couldn't call it.
    if (!setup) setup.reset(new CallSetup(*this));
    return *setup;
}

// The key joins the import identifier and the path with a space, exactly as BeginInvoke builds it;
// both must change together.
std::uint64_t FakeJSRuntime::SetupModule(std::string path) {
    return Setup(std::string(InteropProtocol::ImportIdentifier) + " " + path).ReturnsObject();
}

std::vector<FakeJSRuntime::Call> FakeJSRuntime::CallsTo(std::string_view identifier,
                                                        std::uint64_t targetObjectId) const {
    std::vector<Call> found;
    for (const auto& call : calls_) {
        if (call.Identifier == identifier && call.TargetObjectId == targetObjectId)
            found.push_back(call);
    }
    return found;
}

void FakeJSRuntime::BeginInvoke(std::uint64_t callId, const JSInvocation& invocation) {
    // Recorded before any answer, so failing and held calls show up in Calls too.
    calls_.push_back(Call{invocation.Identifier, invocation.Arguments, invocation.TargetObjectId,
                          invocation.ResultKind, this});
    // Only the lookup key gets the module path. The recorded call and a held one keep the plain
    // import identifier, so CallsTo and Complete take that.
    std::string identifier = invocation.Identifier;
    if (identifier == InteropProtocol::ImportIdentifier && !invocation.Arguments.empty() &&
        invocation.Arguments[0].is_string()) {
        identifier += " " + std::string(invocation.Arguments[0].get_string());
    }
    auto found = setups_.find(KeyOf(identifier, invocation.TargetObjectId));
    if (found == setups_.end()) {
        switch (invocation.ResultKind) {
            case JSResultKind::Void:
                CompleteCall(callId, nullptr);
                return;
            case JSResultKind::ObjectReference:
                // Unlike a scripted object, each unscripted call gets a fresh id.
                CompleteCall(callId, ObjectResult(NewObjectId()));
                return;
            case JSResultKind::Value:
                FailCall(callId, std::make_exception_ptr(std::logic_error(
                                     "No result is scripted for '" + invocation.Identifier + "'")));
                return;
        }
    }
    // The setup isn't used up: it answers later calls with the same key too, until rescripted.
    const CallSetup& setup = *found->second;
    switch (setup.outcome_) {
        case CallSetup::Outcome::Value:
            CompleteCall(callId, setup.value_);
            break;
        case CallSetup::Outcome::Object:
            CompleteCall(callId, ObjectResult(setup.objectId_));
            break;
        case CallSetup::Outcome::Failure:
            FailCall(callId, std::make_exception_ptr(JSException(setup.message_)));
            break;
        case CallSetup::Outcome::Disconnect:
            FailCall(callId, std::make_exception_ptr(JSDisconnectedException()));
            break;
        case CallSetup::Outcome::Cancel:
            FailCall(callId, std::make_exception_ptr(Runtime::TaskCanceledException()));
            break;
        case CallSetup::Outcome::Hold:
            held_.push_back(HeldCall{callId, invocation.Identifier});
            break;
        case CallSetup::Outcome::Computed: {
            boost::json::value result;
            try {
                // Completion stays outside the try, so only exceptions from the responder become a
                // JSException here.
                result = setup.respond_(calls_.back());
            } catch (const std::exception& error) {
                FailCall(callId, std::make_exception_ptr(JSException(error.what())));
                break;
            }
            CompleteCall(callId, std::move(result));
            break;
        }
    }
}

// held_ is in call order, so the first match is the oldest. Target objects aren't compared: held
// calls of one identifier on two objects are told apart only by age.
void FakeJSRuntime::Complete(std::string_view identifier, boost::json::value result) {
    auto held = std::find_if(held_.begin(), held_.end(),
                             [&](const HeldCall& call) { return call.Identifier == identifier; });
    if (held == held_.end())
        throw std::logic_error("No held call of '" + std::string(identifier) + "'");
    // The id is copied because erase invalidates the iterator. The entry goes before the call
    // completes, so that any code resumed by the completion sees held_ without it.
    std::uint64_t id = held->CallId;
    held_.erase(held);
    CompleteCall(id, std::move(result));
}

void FakeJSRuntime::Fail(std::string_view identifier, std::string message) {
    auto held = std::find_if(held_.begin(), held_.end(),
                             [&](const HeldCall& call) { return call.Identifier == identifier; });
    if (held == held_.end())
        throw std::logic_error("No held call of '" + std::string(identifier) + "'");
    std::uint64_t id = held->CallId;
    held_.erase(held);
    FailCall(id, std::make_exception_ptr(JSException(message)));
}

void FakeJSRuntime::DisconnectPage() {
    // Cleared first, so that no held entry is left for a call that has already failed.
    held_.clear();
    FailAllCalls(std::make_exception_ptr(JSDisconnectedException()));
}

Runtime::Task<boost::json::value> FakeJSRuntime::InvokeCallbackJsonAsync(
    std::uint64_t callbackId, std::string method, boost::json::array arguments) {
    if (IsCallbackReleased(callbackId)) {
        throw JSException("The callback reference has been released");
    }
    // The base must be named: this class's InvokeCallbackAsync template hides it and would lead
    // back into this method.
    auto pending = JSRuntimeBase::InvokeCallbackAsync(callbackId, method, arguments);
    try {
        co_return co_await pending;
    } catch (const std::exception& error) {
        throw JSException(error.what());
    }
}

bool FakeJSRuntime::IsCallbackReleased(std::uint64_t callbackId) const {
    return std::find(releasedCallbacks_.begin(), releasedCallbacks_.end(), callbackId) !=
           releasedCallbacks_.end();
}

void FakeJSRuntime::OnCallbackReleased(std::uint64_t callbackId) {
    releasedCallbacks_.push_back(callbackId);
}

Runtime::Task<> FakeJSRuntime::OnObjectDisposedAsync(std::uint64_t objectId) {
    disposedObjects_.push_back(objectId);
    return Runtime::CompletedTask();
}

// The bytes are shared, not copied, under the addresses "fake-binary:1", "fake-binary:2" and so
// on; the counter only grows, so an address isn't reused.
std::string FakeJSRuntime::RegisterBinary(const JSBinaryData& data) {
    if (!data.Bytes) throw std::invalid_argument("Binary data without bytes");
    std::string address = "fake-binary:" + std::to_string(nextBinaryId_++);
    binaries_.emplace(address, Binary{data.Bytes, true});
    ++liveBinaries_;
    return address;
}

// The entry stays for BinaryArgument; only its flag and the count change. Releasing an unknown or
// already released address does nothing, so the unsigned count can't drop twice for one binary.
void FakeJSRuntime::ReleaseBinary(const std::string& address) {
    auto found = binaries_.find(address);
    if (found == binaries_.end() || !found->second.Live) return;
    found->second.Live = false;
    --liveBinaries_;
}

}  // namespace Velmora::Components::Testing
