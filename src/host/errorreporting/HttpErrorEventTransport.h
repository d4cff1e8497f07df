#pragma once

#include <memory>
#include <string>

#include "host/errorreporting/IErrorEventTransport.h"
#include "runtime/http/HttpClient.h"

namespace Velmora::Host::ErrorReporting {

// Posts each event as JSON to the reporting endpoint. The endpoint must be an https address (or
// plain http on the loopback interface, for tests); anything else is refused when the transport
// is made. Each send waits at most the client's time-out.
class HttpErrorEventTransport final : public IErrorEventTransport {
public:
    static constexpr std::chrono::seconds SendTimeout{15};

    HttpErrorEventTransport(std::string endpoint, std::shared_ptr<Runtime::HttpClient> client);

    // Whether events may be sent to `endpoint`.
    static bool IsAllowedEndpoint(std::string_view endpoint);

    void Send(const std::string& eventJson) override;

private:
    std::string endpoint_;
    std::shared_ptr<Runtime::HttpClient> client_;
};

}  // namespace Velmora::Host::ErrorReporting
