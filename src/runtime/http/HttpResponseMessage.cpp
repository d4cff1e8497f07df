/*
 * Keeps the content pointer non-null by putting an empty byte content in place of a missing one,
 * and turns a status outside 2xx into an exception.
 */
#include "runtime/http/HttpResponseMessage.h"

#include "runtime/http/ByteArrayContent.h"
#include "runtime/http/HttpRequestException.h"

namespace Velmora::Runtime {

HttpResponseMessage::HttpResponseMessage(HttpStatusCode statusCode)
    : statusCode_(statusCode), content_(std::make_shared<ByteArrayContent>(std::string())) {}

void HttpResponseMessage::SetContent(std::shared_ptr<HttpContent> content) {
    content_ = content ? std::move(content) : std::make_shared<ByteArrayContent>(std::string());
}

void HttpResponseMessage::EnsureSuccessStatusCode() const {
    if (IsSuccessStatusCode()) return;
    std::string message = "Response status code does not indicate success: " +
                          std::to_string(static_cast<int>(statusCode_));
    // Status 404 with the phrase Not Found ends the message in "404 (Not Found)."; without a
    // phrase it ends in "404.".
    if (!reasonPhrase_.empty()) message += " (" + reasonPhrase_ + ")";
    throw HttpRequestException(message + ".", statusCode_);
}

}  // namespace Velmora::Runtime
