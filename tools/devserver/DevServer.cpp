/*
 * Puts the HTTP server together and runs it on one listener thread. The constructor installs the
 * request checks, limits and answer hooks and lets the route areas mount their routes; Start then
 * binds and listens, and Stop ends the listening and joins the thread. Handlers refer to members
 * of Impl, which stays at one heap address for the server's lifetime.
 */
#include "devserver/DevServer.h"

#include <httplib.h>

#include <iostream>
#include <stdexcept>
#include <thread>

#include "devserver/CorsPolicy.h"
#include "devserver/HostHeader.h"
#include "devserver/JsonAnswer.h"
#include "devserver/RouteArea.h"
#include "devserver/SampleData.h"
#include "host/linux/AppAddresses.h"

namespace Velmora::DevServer {

// The order of members matters: Data is built from Options, and Server comes after Data and Cors
// so that it is destroyed before them, along with the handlers that refer to them.
struct DevServer::Impl {
    DevServerOptions Options;
    SampleData Data;
    CorsPolicy Cors{{std::string(Host::Linux::AppAddresses::Origin)}};
    httplib::Server Server;
    std::thread Listener;
    int BoundPort = 0;

    explicit Impl(DevServerOptions options)
        : Options(std::move(options)), Data(Options.DataFolder) {}
};

DevServer::DevServer(DevServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {
    auto& server = impl_->Server;
    const CorsPolicy& cors = impl_->Cors;
    // Web pages in the developer's browser can reach loopback too: requests under another host
    // name (DNS rebinding) or from a page of another origin are refused before any route.
    server.set_pre_routing_handler(
        [&cors, listenAddress = impl_->Options.Host](const httplib::Request& request,
                                                     httplib::Response& response) {
            using enum httplib::Server::HandlerResponse;
            if (!HostHeader::IsAccepted(request.get_header_value("Host"), listenAddress)) {
                JsonAnswer::Error(response, 421, "This server answers only for loopback names.");
                return Handled;
            }
            if (cors.IsForeign(request)) {
                JsonAnswer::Error(response, 403, "Requests from this origin are refused.");
                return Handled;
            }
            // A preflight ends here; an ordinary request returns Unhandled and goes on to the
            // routes.
            return cors.AnswerPreflight(request, response) ? Handled : Unhandled;
        });
    server.set_payload_max_length(impl_->Options.MaxRequestBodyBytes);
    server.set_post_routing_handler(
        [&cors](const httplib::Request& request, httplib::Response& response) {
            // Runs for error answers as well, so an allowed page can read the status of a 401 or
            // 404.
            cors.AddHeaders(request, response);
        });
    // Idle keep-alive connections hold a worker until this time-out; a short one lets Stop()
    // return quickly.
    server.set_keep_alive_timeout(1);
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        std::cout << request.method << ' ' << request.path << ' ' << response.status << std::endl;
    });
    // The context is a local of this constructor, while the routes live on: a handler may keep
    // what the context refers to, but not the context itself.
    RouteContext context{server, impl_->Data, impl_->Options};
    RouteArea::AddAll(context);
}

DevServer::~DevServer() {
    Stop();
}

int DevServer::Start() {
    auto& impl = *impl_;
    // Binding is separate from listening, so the port is known and a failure is thrown here, on
    // the caller's thread. Start must not be called while the listener runs, since assigning to a
    // joinable std::thread ends the process.
    if (impl.Options.Port == 0) {
        impl.BoundPort = impl.Server.bind_to_any_port(impl.Options.Host);
    } else if (impl.Server.bind_to_port(impl.Options.Host, impl.Options.Port)) {
        impl.BoundPort = impl.Options.Port;
    } else {
        impl.BoundPort = -1;
    }
    if (impl.BoundPort <= 0) {
        throw std::runtime_error("cannot listen on " + impl.Options.Host + ":" +
                                 std::to_string(impl.Options.Port));
    }
    impl.Listener = std::thread([&impl] { impl.Server.listen_after_bind(); });
    return impl.BoundPort;
}

void DevServer::Stop() {
    impl_->Server.stop();
    // The joinable test lets the destructor call Stop again after an explicit Stop, or without a
    // successful Start.
    if (impl_->Listener.joinable()) impl_->Listener.join();
}

int DevServer::Port() const {
    return impl_->BoundPort;
}

}  // namespace Velmora::DevServer
