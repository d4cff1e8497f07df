#include "devserver/JsonAnswer.h"

#include <boost/json/serialize.hpp>

#include "shared/services/AuthService.h"

namespace Velmora::DevServer {

void JsonAnswer::Error(httplib::Response& response, int status, const std::string& message) {
    boost::json::object body;
    body[Shared::Services::AuthService::ErrorMessageProperty] = message;
    response.status = status;
    response.set_content(boost::json::serialize(body), "application/json; charset=utf-8");
}

}  // namespace Velmora::DevServer
