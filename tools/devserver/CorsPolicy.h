#pragma once

#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace Velmora::DevServer {

// Cross-origin rules of the dev server: only the client's page origin may call it from a page.
class CorsPolicy {
public:
    explicit CorsPolicy(std::vector<std::string> allowedOrigins);

    // Answers a preflight request (OPTIONS with Access-Control-Request-Method). Returns false for
    // any other request, which then goes on to the routes.
    bool AnswerPreflight(const httplib::Request& request, httplib::Response& response) const;

    // Whether the request comes from a page of another origin (an Origin header that is not
    // allowed). Requests without Origin come from programs, not pages.
    bool IsForeign(const httplib::Request& request) const;

    // Adds the allow-origin headers to an answer for an allowed origin.
    void AddHeaders(const httplib::Request& request, httplib::Response& response) const;

private:
    bool IsAllowed(const std::string& origin) const;

    std::vector<std::string> allowedOrigins_;
};

}  // namespace Velmora::DevServer
