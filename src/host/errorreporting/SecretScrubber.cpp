/*
 * Removes credentials in three passes: values behind a telling name, then Bearer and Basic values,
 * then three-part dotted tokens. The patterns are function-local statics, compiled at first use
 * and shared by later calls.
 */
#include "host/errorreporting/SecretScrubber.h"

#include "runtime/text/Regex.h"

namespace Velmora::Host::ErrorReporting {

namespace {

using Runtime::Regex;
using Runtime::RegexOptions;

const Regex& JsonWebToken() {
    static const Regex regex(R"([A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})");
    return regex;
}

const Regex& BearerValue() {
    static const Regex regex(R"(\b(Bearer|Basic)\s+[^\s"',;]+)", RegexOptions::IgnoreCase);
    return regex;
}

constexpr std::string_view kSecretName =
    R"([A-Za-z0-9_.-]*(?:password|passwd|pwd|token|secret|api[_-]?key|authorization)[A-Za-z0-9_.-]*)";

// "password": "x", password=x, refresh_token: x, Authorization: Bearer x ...
const Regex& NamedSecret() {
    static const Regex regex(
        std::string(R"(((?:"|')?)") + std::string(kSecretName) +
            R"((?:"|')?\s*[:=]\s*)((?:Bearer|Basic)\s+[^\s"',;]+|"(?:[^"\\]|\\.)*"|'[^']*'|[^\s&,;}]+))",
        RegexOptions::IgnoreCase);
    return regex;
}

const Regex& SecretName() {
    // The anchors make the whole name match, while the pattern itself allows a prefix or suffix
    // around the telling word, as in "refresh_token".
    static const Regex regex("^" + std::string(kSecretName) + "$", RegexOptions::IgnoreCase);
    return regex;
}

}  // namespace

bool SecretScrubber::NamesSecret(std::string_view name) {
    return SecretName().IsMatch(name);
}

std::string SecretScrubber::Scrub(std::string_view text) {
    // $1 puts back the name and its separator, so the report still shows which field was blanked:
    // "password=abc&x=1" becomes "password=[redacted]&x=1".
    std::string scrubbed = NamedSecret().Replace(text, std::string("$1") + std::string(Redacted));
    scrubbed = BearerValue().Replace(scrubbed, std::string("$1 ") + std::string(Redacted));
    return JsonWebToken().Replace(scrubbed, Redacted);
}

}  // namespace Velmora::Host::ErrorReporting
