#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Velmora::Runtime {

// Thrown for JSON text that is malformed, a null document where a value is required, or a value
// that does not fit the C++ type it is read into. Path() says where: "$.items[2].createdAt".
class JsonException : public std::runtime_error {
public:
    explicit JsonException(std::string reason);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Reason() const noexcept { return reason_; }
    std::string Path() const { return "$" + path_; }

    // Called by the codec while the exception passes out of nested values.
    void PrependMember(std::string_view name);
    void PrependIndex(std::size_t index);

private:
    void UpdateMessage();

    std::string reason_;
    std::string path_;
    std::string message_;
};

}  // namespace Velmora::Runtime
