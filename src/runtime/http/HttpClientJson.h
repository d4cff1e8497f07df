#pragma once

#include <memory>
#include <string>

#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpContent.h"
#include "runtime/http/JsonContent.h"
#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/Task.h"

// JSON helpers over HttpClient and HttpContent. Reading a body whose JSON is null needs a type
// that can hold null (std::optional<T>, std::shared_ptr<T>); other types fail with
// JsonException, as they do for malformed JSON.
namespace Velmora::Runtime::HttpJson {

template <class T>
Task<T> ReadFromJsonAsync(std::shared_ptr<HttpContent> content,
                          JsonOptions options = JsonOptions::Web(), CancellationToken token = {}) {
    const std::string text = co_await content->ReadAsStringAsync(token);
    co_return JsonSerializer::Deserialize<T>(text, options);
}

// GET, fail with HttpRequestException unless the status is 2xx, read the body as T.
template <class T>
Task<T> GetFromJsonAsync(std::shared_ptr<HttpClient> client, std::string uri,
                         JsonOptions options = JsonOptions::Web(), CancellationToken token = {}) {
    auto response = co_await client->GetAsync(std::move(uri), token);
    response->EnsureSuccessStatusCode();
    co_return co_await ReadFromJsonAsync<T>(response->Content(), options, token);
}

template <class T>
Task<std::shared_ptr<HttpResponseMessage>> PostAsJsonAsync(
    const std::shared_ptr<HttpClient>& client, std::string uri, const T& value,
    const JsonOptions& options = JsonOptions::Web(), CancellationToken token = {}) {
    return client->PostAsync(std::move(uri), JsonContent::Create(value, options), std::move(token));
}

template <class T>
Task<std::shared_ptr<HttpResponseMessage>> PutAsJsonAsync(
    const std::shared_ptr<HttpClient>& client, std::string uri, const T& value,
    const JsonOptions& options = JsonOptions::Web(), CancellationToken token = {}) {
    return client->PutAsync(std::move(uri), JsonContent::Create(value, options), std::move(token));
}

}  // namespace Velmora::Runtime::HttpJson
