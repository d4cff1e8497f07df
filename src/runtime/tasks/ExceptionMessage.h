#pragma once

#include <exception>
#include <string>

namespace Velmora::Runtime {

// The what() of a stored exception; "unknown exception" when it is not a std::exception and ""
// when there is none.
std::string ExceptionMessage(const std::exception_ptr& exception);

}  // namespace Velmora::Runtime
