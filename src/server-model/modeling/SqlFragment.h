#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Velmora::ServerModel::Modeling {

// A piece of SQL text that the model carries verbatim: a column type, a default expression or an
// index filter. It can only be made from a compile-time constant, so no text that arrives at run
// time (user input, a file, the network) can ever end up inside generated SQL.
class SqlFragment {
public:
    // Implicit on purpose, so that a literal reads as SQL where a fragment is expected.
    template <std::size_t N>
    consteval SqlFragment(const char (&text)[N]) : text_(text, N - 1) {}
    consteval SqlFragment(std::string_view text) : text_(text) {}

    std::string_view Text() const { return text_; }
    std::string ToString() const { return std::string(text_); }

    bool operator==(const SqlFragment& other) const { return text_ == other.text_; }

private:
    std::string_view text_;  // points at a literal with static storage
};

}  // namespace Velmora::ServerModel::Modeling
