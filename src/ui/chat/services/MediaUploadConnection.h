#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/http/HttpClient.h"
#include "runtime/http/IHttpClientFactory.h"
#include "runtime/logging/ILogger.h"
#include "shared/services/IApiUrlBuilder.h"

namespace Velmora::UI::Shared::Services {

// What a media upload service talks through: the client that carries the member's bearer token
// (made once, when the service is), the path table and the service's logger.
struct MediaUploadConnection {
    MediaUploadConnection(Runtime::IHttpClientFactory& clients, std::string_view clientName,
                          std::shared_ptr<Velmora::Shared::Services::IApiUrlBuilder> apiUrlBuilder,
                          std::shared_ptr<Runtime::ILogger<>> logger)
        : ApiClient(clients.CreateClient(clientName)),
          ApiUrlBuilder(std::move(apiUrlBuilder)),
          Logger(std::move(logger)) {}

    std::shared_ptr<Runtime::HttpClient> ApiClient;
    std::shared_ptr<Velmora::Shared::Services::IApiUrlBuilder> ApiUrlBuilder;
    std::shared_ptr<Runtime::ILogger<>> Logger;
};

}  // namespace Velmora::UI::Shared::Services
