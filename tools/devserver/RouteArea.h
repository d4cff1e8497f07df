#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace Velmora::DevServer {

class SampleData;
struct DevServerOptions;

// What a route area gets when it adds its routes.
struct RouteContext {
    httplib::Server& Server;
    const SampleData& Data;
    const DevServerOptions& Options;
};

// One area of API routes lives in one source file and registers itself with a static object:
//
//     namespace { void AddChatRoutes(RouteContext& c) { c.Server.Post("/api/v1/chat", ...); }
//                 const RouteArea kChat("chat", AddChatRoutes); }
//
// Adding an area is adding a file; no central list is edited.
class RouteArea {
public:
    using Setup = void (*)(RouteContext&);

    RouteArea(std::string_view name, Setup setup);

    // Adds the routes of every registered area, in the order of their names.
    static void AddAll(RouteContext& context);
    static std::vector<std::string> Names();
};

}  // namespace Velmora::DevServer
