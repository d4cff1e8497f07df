/*
 * Holds the parts of the JSON helpers that depend on no body type: the content type check that
 * Read makes before parsing, and the error object that it sends on refusal.
 */
#include "devserver/JsonAnswer.h"

#include <boost/json/serialize.hpp>

#include "runtime/text/TextCompare.h"
#include "runtime/text/TextTrim.h"
#include "shared/services/AuthService.h"

namespace Velmora::DevServer {

bool JsonAnswer::IsJson(std::string_view contentType) {
    // "Application/JSON; charset=utf-8" is cut at the semicolon and matches. Without a semicolon
    // find returns npos, and substr then keeps the whole text.
    const auto mediaType = Runtime::TextTrim::Trim(contentType.substr(0, contentType.find(';')));
    return Runtime::TextCompare::Equals(mediaType, "application/json",
                                        Runtime::StringComparison::OrdinalIgnoreCase);
}

void JsonAnswer::Error(httplib::Response& response, int status, const std::string& message) {
    boost::json::object body;
    body[Shared::Services::AuthService::ErrorMessageProperty] = message;
    response.status = status;
    response.set_content(boost::json::serialize(body), "application/json; charset=utf-8");
}

}  // namespace Velmora::DevServer
