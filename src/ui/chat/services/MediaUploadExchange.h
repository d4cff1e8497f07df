/*
 * Posts one file, reads the answer and reduces each outcome to a single answer object, so the
 * upload services need no error handling of their own. PostAsync first runs the exchange; an
 * exception is caught there, kept, and then sorted by type to choose the log entry and the text
 * for the user. DecodeAnswer is the lenient reading used for error responses, and Failure builds
 * the answers made on this side.
 */
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/http/HttpClient.h"
#include "runtime/http/HttpRequestException.h"
#include "runtime/http/MultipartFormDataContent.h"
#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonSerializer.h"
#include "runtime/logging/ILogger.h"
#include "runtime/tasks/OperationCanceledException.h"
#include "runtime/tasks/Task.h"
#include "ui/chat/services/MediaUploadTexts.h"

// The exchange both media uploads share: one file part posted as a multipart form, the answer
// read as the service's JSON answer object, and every failure turned into such an object.
namespace Velmora::UI::Shared::Services::MediaUploadExchange {

// TResponse must be default constructible and have Success and ErrorMessage; other members keep
// their defaults.
template <class TResponse>
TResponse Failure(std::string_view message) {
    TResponse response;
    response.Success = false;
    response.ErrorMessage = std::string(message);
    return response;
}

template <class TResponse>
std::optional<TResponse> DecodeAnswer(const std::string& body) {
    // An error body need not be JSON, for instance a proxy's HTML page, so a decoding exception
    // means no answer here.
    try {
        return Runtime::JsonSerializer::Deserialize<std::optional<TResponse>>(
            body, Runtime::JsonOptions::Web());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// `makePart` builds the file's content with its Content-Type; it may throw for a bad type, which
// is answered like any other failure of the exchange.
template <class TResponse>
Runtime::Task<TResponse> PostAsync(std::shared_ptr<Runtime::HttpClient> client, std::string path,
                                   std::function<std::shared_ptr<Runtime::HttpContent>()> makePart,
                                   std::string fileName, MediaUploadTexts::ServiceTexts texts,
                                   std::shared_ptr<Runtime::ILogger<>> logger) {
    // Kept outside the try block so that the handlers further down can pass the original exception
    // to the logger.
    std::exception_ptr failure;
    try {
        auto form = std::make_shared<Runtime::MultipartFormDataContent>();
        // makePart has to run inside this try block, because it may throw for a bad content type.
        form->Add(makePart(), MediaUploadTexts::FieldName, fileName);
        const auto answer = co_await client->PostAsync(std::move(path), std::move(form));
        const std::string body = co_await answer->Content()->ReadAsStringAsync();
        if (answer->IsSuccessStatusCode()) {
            // Here an undecodable body is a real failure: the exception leaves for the general
            // handler, while an empty optional gets the EmptyAnswer text.
            auto decoded = Runtime::JsonSerializer::Deserialize<std::optional<TResponse>>(
                body, Runtime::JsonOptions::Web());
            co_return decoded ? std::move(*decoded) : Failure<TResponse>(texts.EmptyAnswer);
        }
        // The logger is optional, so each use tests it first.
        if (logger) {
            logger->LogError(texts.FailedStatusLog, static_cast<int>(answer->StatusCode()), body);
        }
        // The server's own answer object comes before the generic text, so its message reaches the
        // user.
        if (auto serverAnswer = DecodeAnswer<TResponse>(body)) co_return std::move(*serverAnswer);
        // The prefix already ends in a colon and a space, giving for example "The image upload
        // failed: " followed by the status name.
        co_return Failure<TResponse>(std::string(texts.StatusPrefix) +
                                     Runtime::ToString(answer->StatusCode()));
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        // Rethrown to sort by type. The specific handlers must stay ahead of the catch-all, which
        // would otherwise take network failures and timeouts too.
        std::rethrow_exception(failure);
    } catch (const Runtime::HttpRequestException&) {
        if (logger) logger->LogError(failure, texts.NetworkLog);
        co_return Failure<TResponse>(MediaUploadTexts::NetworkFailure);
    } catch (const Runtime::OperationCanceledException&) {
        // A cancellation is reported to the user as a timeout and logged as a warning rather than
        // an error.
        if (logger) logger->LogWarning(texts.TimedOutLog);
        co_return Failure<TResponse>(texts.TimedOut);
    } catch (...) {
        if (logger) logger->LogError(failure, texts.GeneralLog);
        co_return Failure<TResponse>(texts.GeneralFailure);
    }
}

}  // namespace Velmora::UI::Shared::Services::MediaUploadExchange
