#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/http/AuthenticationHeaderValue.h"

namespace Velmora::Runtime {

// Header fields in the order they were added. Names compare without regard to ASCII case.
// Names must be RFC 9110 tokens and values may not hold CR, LF or NUL: anything else throws
// std::invalid_argument, so that no value can smuggle in a header line of its own.
class HttpHeaders {
public:
    using Entry = std::pair<std::string, std::string>;

    void Add(std::string_view name, std::string_view value);
    // Replaces every field of that name with one field.
    void Set(std::string_view name, std::string_view value);
    // Removes every field of that name; false when there was none.
    bool Remove(std::string_view name);
    bool Contains(std::string_view name) const;

    std::vector<std::string> GetValues(std::string_view name) const;
    // The values of that name joined with ", ", or nullopt when there is none.
    std::optional<std::string> TryGetValue(std::string_view name) const;

    std::optional<AuthenticationHeaderValue> Authorization() const;
    void SetAuthorization(const AuthenticationHeaderValue& value);

    const std::vector<Entry>& Entries() const noexcept { return entries_; }
    bool Empty() const noexcept { return entries_.empty(); }

    static bool NameEquals(std::string_view a, std::string_view b) noexcept;
    static void ValidateName(std::string_view name);
    static void ValidateValue(std::string_view value);

private:
    std::vector<Entry> entries_;
};

}  // namespace Velmora::Runtime
