/*
 * Turns a stored exception into text by rethrowing and catching it, since an exception_ptr gives
 * no direct access to its object.
 */
#include "runtime/tasks/ExceptionMessage.h"

namespace Velmora::Runtime {

std::string ExceptionMessage(const std::exception_ptr& exception) {
    if (!exception) return {};
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace Velmora::Runtime
