/*
 * Parses one complete JSON text into a value allocated from the given storage. Empty, truncated or
 * trailing input sets the error and throws, so release() runs only after a successful parse.
 */
#include "runtime/json/JsonSerializer.h"

#include <boost/json/parser.hpp>

namespace Velmora::Runtime {

boost::json::value JsonSerializer::Parse(std::string_view json, boost::json::storage_ptr storage) {
    boost::json::parse_options options;
    options.max_depth = MaxDepth;
    boost::json::parser parser(storage, options);
    boost::system::error_code error;
    const std::size_t consumed = parser.write(json.data(), json.size(), error);
    if (error) {
        throw JsonException("Malformed JSON at byte " + std::to_string(consumed) + ": " +
                            error.message());
    }
    return parser.release();
}

}  // namespace Velmora::Runtime
