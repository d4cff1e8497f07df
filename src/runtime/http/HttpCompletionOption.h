#pragma once

namespace Velmora::Runtime {

// When HttpClient::SendAsync completes: once the whole body is buffered, or as soon as the
// response headers have arrived (the body is then read from the content as it streams in).
enum class HttpCompletionOption { ResponseContentRead, ResponseHeadersRead };

}  // namespace Velmora::Runtime
