/*
 * Encodes the fields once, in the constructor, and labels the resulting bytes with the form
 * content type.
 */
#include "runtime/http/FormUrlEncodedContent.h"

#include "runtime/text/UriEscape.h"

namespace Velmora::Runtime {

FormUrlEncodedContent::FormUrlEncodedContent(
    const std::vector<std::pair<std::string, std::string>>& fields)
    : ByteArrayContent(UriEscape::FormUrlEncode(fields)) {
    Headers().Set("Content-Type", "application/x-www-form-urlencoded");
}

}  // namespace Velmora::Runtime
