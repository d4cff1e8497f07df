/*
 * Posts each event as JSON to one address, checked once at construction, and blocks the calling
 * thread until the request has ended.
 */
#include "host/errorreporting/HttpErrorEventTransport.h"

#include <boost/url/parse.hpp>

#include <future>
#include <stdexcept>

#include "runtime/http/StringContent.h"

namespace Velmora::Host::ErrorReporting {

HttpErrorEventTransport::HttpErrorEventTransport(std::string endpoint,
                                                 std::shared_ptr<Runtime::HttpClient> client)
    : endpoint_(std::move(endpoint)), client_(std::move(client)) {
    if (!IsAllowedEndpoint(endpoint_)) {
        throw std::invalid_argument("error reports go to https addresses only");
    }
    // Send holds up the reporting worker for as long as a request lasts, hence the limit.
    client_->SetTimeout(SendTimeout);
}

bool HttpErrorEventTransport::IsAllowedEndpoint(std::string_view endpoint) {
    // Needs a scheme, so an empty or relative address is refused.
    auto parsed = boost::urls::parse_absolute_uri(endpoint);
    if (!parsed) return false;
    if (parsed->scheme_id() == boost::urls::scheme::https) return !parsed->encoded_host().empty();
    return parsed->scheme_id() == boost::urls::scheme::http &&
           (parsed->encoded_host() == "127.0.0.1" || parsed->encoded_host() == "localhost");
}

// Runs on the reporting client's worker thread, which has no dispatcher: the send completes on
// the thread pool and the worker waits for it.
void HttpErrorEventTransport::Send(const std::string& eventJson) {
    auto task = client_->PostAsync(
        endpoint_, std::make_shared<Runtime::StringContent>(eventJson, "application/json"));
    std::promise<void> done;
    task.OnCompleted([&done] { done.set_value(); });
    // The callback refers to the local promise, so this function must not return before it has
    // run.
    done.get_future().wait();
    task.State()->TakeResult();
}

}  // namespace Velmora::Host::ErrorReporting
