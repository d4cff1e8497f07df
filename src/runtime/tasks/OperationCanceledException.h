#pragma once

#include <stdexcept>
#include <string>

namespace Velmora::Runtime {

// Thrown when work stops because its cancellation token was cancelled. A task that ends with
// this exception counts as cancelled rather than faulted.
class OperationCanceledException : public std::runtime_error {
public:
    explicit OperationCanceledException(const std::string& message = "The operation was canceled.")
        : std::runtime_error(message) {}
};

}  // namespace Velmora::Runtime
