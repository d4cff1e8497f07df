#pragma once

#include <string_view>

namespace Velmora::Runtime {

enum class HttpMethod { Get, Post, Put, Delete, Patch, Head, Options };

// The method's token as sent on the request line ("GET", "POST", ...).
std::string_view ToString(HttpMethod method) noexcept;

}  // namespace Velmora::Runtime
