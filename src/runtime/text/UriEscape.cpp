/*
 * Percent-encodes UTF-8 text for URIs and form bodies. Bytes outside the unreserved set are
 * escaped, and the two public forms differ only in writing a space as %20 or as '+'.
 */
#include "runtime/text/UriEscape.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

namespace Velmora::Runtime {

namespace {

std::string Encode(std::string_view text, bool spaceAsPlus) {
    boost::urls::encoding_opts options;
    // A literal '+' is not unreserved and becomes %2B, so it stays distinct from an encoded space.
    options.space_as_plus = spaceAsPlus;
    return boost::urls::encode(boost::urls::string_view(text.data(), text.size()),
                               boost::urls::unreserved_chars, options);
}

}  // namespace

std::string UriEscape::EscapeDataString(std::string_view text) {
    return Encode(text, false);
}

std::string UriEscape::FormUrlEncode(std::string_view text) {
    return Encode(text, true);
}

std::string UriEscape::FormUrlEncode(
    const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) body.push_back('&');
        // Names and values are encoded before joining, so separators inside them cannot split a
        // field: ("a", "1&2") and ("b", "") give a=1%262&b=.
        body.append(FormUrlEncode(fields[i].first))
            .append("=")
            .append(FormUrlEncode(fields[i].second));
    }
    return body;
}

}  // namespace Velmora::Runtime
