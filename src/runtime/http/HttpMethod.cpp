/*
 * Maps each method to its upper-case request token through a switch over the enumerators.
 */
#include "runtime/http/HttpMethod.h"

namespace Velmora::Runtime {

std::string_view ToString(HttpMethod method) noexcept {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
        case HttpMethod::Patch:
            return "PATCH";
        case HttpMethod::Head:
            return "HEAD";
        case HttpMethod::Options:
            return "OPTIONS";
    }
    // Reached only by a value cast from outside the enumerators, which then reads as GET.
    return "GET";
}

}  // namespace Velmora::Runtime
