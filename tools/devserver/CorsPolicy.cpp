/*
 * Decides by the Origin header which web pages may use the server, and writes the CORS headers
 * that let a browser accept the answers. DevServer asks IsForeign first, then AnswerPreflight,
 * both before routing, and calls AddHeaders once an answer is ready.
 */
#include "devserver/CorsPolicy.h"

#include <httplib.h>

#include <algorithm>

namespace Velmora::DevServer {

namespace {

constexpr const char* kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr const char* kAllowedHeaders = "Authorization, Content-Type, Accept, Accept-Language";
constexpr const char* kPreflightMaxAgeSeconds = "600";

}  // namespace

CorsPolicy::CorsPolicy(std::vector<std::string> allowedOrigins)
    : allowedOrigins_(std::move(allowedOrigins)) {}

bool CorsPolicy::IsAllowed(const std::string& origin) const {
    // Origins are compared as exact text, so another scheme or port makes another origin.
    return std::find(allowedOrigins_.begin(), allowedOrigins_.end(), origin) !=
           allowedOrigins_.end();
}

bool CorsPolicy::IsForeign(const httplib::Request& request) const {
    return request.has_header("Origin") && !IsAllowed(request.get_header_value("Origin"));
}

bool CorsPolicy::AnswerPreflight(const httplib::Request& request,
                                 httplib::Response& response) const {
    // A plain OPTIONS request without this header is no preflight and goes on to routing.
    if (request.method != "OPTIONS" || !request.has_header("Access-Control-Request-Method")) {
        return false;
    }
    const auto origin = request.get_header_value("Origin");
    if (!IsAllowed(origin)) {
        response.status = 403;
        return true;
    }
    response.status = 204;
    response.set_header("Access-Control-Allow-Origin", origin);
    response.set_header("Access-Control-Allow-Methods", kAllowedMethods);
    response.set_header("Access-Control-Allow-Headers", kAllowedHeaders);
    response.set_header("Access-Control-Max-Age", kPreflightMaxAgeSeconds);
    // The answer depends on the Origin header, so caches must keep one copy per origin.
    response.set_header("Vary", "Origin");
    return true;
}

void CorsPolicy::AddHeaders(const httplib::Request& request, httplib::Response& response) const {
    const auto origin = request.get_header_value("Origin");
    // A preflight answer already carries the header; set_header would add a second one, which
    // browsers reject.
    if (!IsAllowed(origin) || response.has_header("Access-Control-Allow-Origin")) return;
    response.set_header("Access-Control-Allow-Origin", origin);
    response.set_header("Vary", "Origin");
}

}  // namespace Velmora::DevServer
