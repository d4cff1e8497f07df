/*
 * Moves the text unconverted into the byte content, so it must already be UTF-8.
 */
#include "runtime/http/StringContent.h"

namespace Velmora::Runtime {

StringContent::StringContent(std::string text, std::string_view mediaType)
    : ByteArrayContent(std::move(text)) {
    Headers().Set("Content-Type", std::string(mediaType) + "; charset=utf-8");
}

}  // namespace Velmora::Runtime
