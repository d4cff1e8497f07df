#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "runtime/json/JsonOptions.h"
#include "runtime/text/DateTime.h"
#include "runtime/text/DateTimeOffset.h"

namespace Velmora::Runtime {

// Reading of single JSON values into C++ scalars, with the checks the codec needs: the JSON
// type, the range of the target type, and the options' member-name rules. Every failure throws
// JsonException.
class JsonValueReader {
public:
    static bool ReadBool(const boost::json::value& json);
    static std::int64_t ReadSigned(const boost::json::value& json, const JsonOptions& options,
                                   std::int64_t minimum, std::int64_t maximum);
    static std::uint64_t ReadUnsigned(const boost::json::value& json, const JsonOptions& options,
                                      std::uint64_t maximum);
    static double ReadDouble(const boost::json::value& json, const JsonOptions& options);
    static float ReadFloat(const boost::json::value& json, const JsonOptions& options);
    static std::string_view ReadString(const boost::json::value& json);
    static DateTime ReadDateTime(const boost::json::value& json);
    static DateTimeOffset ReadDateTimeOffset(const boost::json::value& json);

    static const boost::json::object& RequireObject(const boost::json::value& json);
    static const boost::json::array& RequireArray(const boost::json::value& json);

    // The member of `object` that carries `name` under the options, or null: the exact name,
    // else (when the options ignore case) the last member whose name differs only in ASCII case.
    static const boost::json::value* FindMember(const boost::json::object& object,
                                                std::string_view name, const JsonOptions& options);

    // "UserId" -> "userId", "URLValue" -> "urlValue", "ID" -> "id", "IsRTL" -> "isRTL".
    static std::string CamelCase(std::string_view name);

    [[noreturn]] static void ThrowWrongType(std::string_view expected,
                                            const boost::json::value& json);
};

}  // namespace Velmora::Runtime
