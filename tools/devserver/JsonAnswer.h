#pragma once

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

#include "runtime/json/JsonSerializer.h"

namespace Velmora::DevServer {

// Writing and reading the JSON bodies of API routes with the client's web defaults.
class JsonAnswer {
public:
    template <class T>
    static void Write(httplib::Response& response, const T& value, int status = 200) {
        response.status = status;
        response.set_content(Runtime::JsonSerializer::Serialize(value, Runtime::JsonOptions::Web()),
                             "application/json; charset=utf-8");
    }

    // The request body as T, or nothing (after answering 400) when it is not one. A body that is
    // not labelled application/json is refused with 415: a page can send text/plain to any
    // address without asking first, JSON only after a preflight.
    template <class T>
    static std::optional<T> Read(const httplib::Request& request, httplib::Response& response) {
        if (!IsJson(request.get_header_value("Content-Type"))) {
            Error(response, 415, "The request body must be application/json.");
            return std::nullopt;
        }
        auto value =
            Runtime::JsonSerializer::TryDeserialize<T>(request.body, Runtime::JsonOptions::Web());
        if (!value) Error(response, 400, "The request body is not valid.");
        return value;
    }

    // Whether a Content-Type names application/json (parameters such as charset allowed).
    static bool IsJson(std::string_view contentType);

    // A JSON error object {"message": text}.
    static void Error(httplib::Response& response, int status, const std::string& message);
};

}  // namespace Velmora::DevServer
