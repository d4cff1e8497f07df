#pragma once

#include <string>

namespace Velmora::Host::ErrorReporting {

// Delivers one event (its JSON text) to the reporting service. Called on the client's own worker
// thread; may block; failures are dropped by the caller.
class IErrorEventTransport {
public:
    virtual ~IErrorEventTransport() = default;
    virtual void Send(const std::string& eventJson) = 0;
};

}  // namespace Velmora::Host::ErrorReporting
