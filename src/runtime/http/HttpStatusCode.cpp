/*
 * Turns a status into text by looking it up in a table of the named codes, falling back to its
 * number. The text is the enumerator's identifier, not the reason phrase of a response: 404 gives
 * "NotFound", without a space.
 */
#include "runtime/http/HttpStatusCode.h"

#include <map>

namespace Velmora::Runtime {

std::string ToString(HttpStatusCode status) {
    // Built once, on the first call, and only read afterwards; the language makes that first
    // initialisation thread-safe. The macro takes both the key and the text from one identifier,
    // so the two cannot drift apart. An enumerator added to HttpStatusCode needs a row here as
    // well, or it will print as a number.
    static const std::map<HttpStatusCode, std::string> names = {
#define VELMORA_STATUS(name) {HttpStatusCode::name, #name}
        VELMORA_STATUS(Continue),
        VELMORA_STATUS(SwitchingProtocols),
        VELMORA_STATUS(OK),
        VELMORA_STATUS(Created),
        VELMORA_STATUS(Accepted),
        VELMORA_STATUS(NonAuthoritativeInformation),
        VELMORA_STATUS(NoContent),
        VELMORA_STATUS(ResetContent),
        VELMORA_STATUS(PartialContent),
        VELMORA_STATUS(MultipleChoices),
        VELMORA_STATUS(MovedPermanently),
        VELMORA_STATUS(Found),
        VELMORA_STATUS(SeeOther),
        VELMORA_STATUS(NotModified),
        VELMORA_STATUS(UseProxy),
        VELMORA_STATUS(TemporaryRedirect),
        VELMORA_STATUS(PermanentRedirect),
        VELMORA_STATUS(BadRequest),
        VELMORA_STATUS(Unauthorized),
        VELMORA_STATUS(PaymentRequired),
        VELMORA_STATUS(Forbidden),
        VELMORA_STATUS(NotFound),
        VELMORA_STATUS(MethodNotAllowed),
        VELMORA_STATUS(NotAcceptable),
        VELMORA_STATUS(ProxyAuthenticationRequired),
        VELMORA_STATUS(RequestTimeout),
        VELMORA_STATUS(Conflict),
        VELMORA_STATUS(Gone),
        VELMORA_STATUS(LengthRequired),
        VELMORA_STATUS(PreconditionFailed),
        VELMORA_STATUS(RequestEntityTooLarge),
        VELMORA_STATUS(RequestUriTooLong),
        VELMORA_STATUS(UnsupportedMediaType),
        VELMORA_STATUS(RequestedRangeNotSatisfiable),
        VELMORA_STATUS(ExpectationFailed),
        VELMORA_STATUS(MisdirectedRequest),
        VELMORA_STATUS(UnprocessableEntity),
        VELMORA_STATUS(Locked),
        VELMORA_STATUS(FailedDependency),
        VELMORA_STATUS(UpgradeRequired),
        VELMORA_STATUS(PreconditionRequired),
        VELMORA_STATUS(TooManyRequests),
        VELMORA_STATUS(RequestHeaderFieldsTooLarge),
        VELMORA_STATUS(UnavailableForLegalReasons),
        VELMORA_STATUS(InternalServerError),
        VELMORA_STATUS(NotImplemented),
        VELMORA_STATUS(BadGateway),
        VELMORA_STATUS(ServiceUnavailable),
        VELMORA_STATUS(GatewayTimeout),
        VELMORA_STATUS(HttpVersionNotSupported),
        VELMORA_STATUS(InsufficientStorage),
        VELMORA_STATUS(NetworkAuthenticationRequired),
#undef VELMORA_STATUS
    };
    // The lookup must not assume a hit, because the enum can hold a number that has no enumerator:
    // 299 is not in the table and comes back as "299". Using find rather than operator[] also
    // leaves the shared table unchanged on a miss.
    const auto found = names.find(status);
    return found != names.end() ? found->second : std::to_string(static_cast<int>(status));
}

}  // namespace Velmora::Runtime
