/*
 * Compares the two origins first and looks at the request only when they differ. The request then
 * passes only with no content object, GET or HEAD as its method, and headers that are all on the
 * allow list.
 */
#include "runtime/http/RedirectPolicy.h"

#include <algorithm>

#include "runtime/http/HttpOrigin.h"

namespace Velmora::Runtime {

namespace {

// Headers that say what the client accepts and nothing about who it is.
constexpr std::string_view kCarriedAcrossOrigins[] = {
    "Accept", "Accept-Encoding", "Accept-Language", "Cache-Control", "Pragma", "User-Agent",
};

bool HasOnlyHeadersForAnyOrigin(const HttpRequestMessage& request) {
    // An unlisted header fails the request: Accept plus X-Api-Key gives false. No headers at all
    // gives true.
    return std::all_of(
        request.Headers().Entries().begin(), request.Headers().Entries().end(),
        [](const auto& header) {
            return std::any_of(
                std::begin(kCarriedAcrossOrigins), std::end(kCarriedAcrossOrigins),
                [&](std::string_view name) { return HttpHeaders::NameEquals(header.first, name); });
        });
}

}  // namespace

bool RedirectPolicy::MayFollow(const HttpRequestMessage& request, std::string_view from,
                               std::string_view location) {
    if (HttpOrigin::AreSame(from, location)) return true;
    const bool withoutBody = request.Content() == nullptr && (request.Method() == HttpMethod::Get ||
                                                              request.Method() == HttpMethod::Head);
    return withoutBody && HasOnlyHeadersForAnyOrigin(request);
}

}  // namespace Velmora::Runtime
