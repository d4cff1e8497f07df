/*
 * Orders two version texts by splitting each into epoch, upstream and revision and comparing these
 * in turn, where the first difference decides. The parts are views into the caller's text, so
 * nothing is allocated. ComparePart alternates between runs of non-digits, weighed character by
 * character, and runs of digits, compared as numbers.
 */
#include "host/linux/DebianVersion.h"

#include <cstdint>

namespace Velmora::Host::Linux {

namespace {

struct Parts {
    std::uint64_t Epoch = 0;
    std::string_view Upstream;
    std::string_view Revision;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The first colon ends the epoch and the last dash starts the revision: "1:2.0-3-1" gives 1,
// "2.0-3" and "1". A missing revision stays empty, which ComparePart finds equal to "0".
Parts Split(std::string_view version) {
    Parts parts;
    if (const auto colon = version.find(':'); colon != std::string_view::npos) {
        for (const char c : version.substr(0, colon)) {
            if (!IsDigit(c)) break;
            parts.Epoch = parts.Epoch * 10 + static_cast<std::uint64_t>(c - '0');
        }
        version.remove_prefix(colon + 1);
    }
    if (const auto dash = version.rfind('-'); dash != std::string_view::npos) {
        parts.Revision = version.substr(dash + 1);
        version = version.substr(0, dash);
    }
    parts.Upstream = version;
    return parts;
}

// The weight of a character outside a run of digits; the end of the text weighs 0.
int Order(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const char c = text[at];
    if (IsDigit(c)) return 0;
    if (IsLetter(c)) return static_cast<unsigned char>(c);
    if (c == '~') return -1;
    return static_cast<unsigned char>(c) + 256;
}

int ComparePart(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        while ((i < a.size() && !IsDigit(a[i])) || (j < b.size() && !IsDigit(b[j]))) {
            // A text that has ended or reached a digit weighs 0, so "1.0~rc1" sorts before "1.0"
            // (-1 against 0) and "1.0a" after it.
            const int left = Order(a, i);
            const int right = Order(b, j);
            if (left != right) return left - right;
            ++i;
            ++j;
        }
        while (i < a.size() && a[i] == '0') ++i;
        while (j < b.size() && b[j] == '0') ++j;
        int firstDifference = 0;
        // With leading zeros gone the longer run is the larger number, whatever its first digits:
        // for "10" against "9" the first difference is -8, but the digit left over makes the
        // result 1. This way runs of any length compare without overflow.
        while (i < a.size() && IsDigit(a[i]) && j < b.size() && IsDigit(b[j])) {
            if (firstDifference == 0) firstDifference = a[i] - b[j];
            ++i;
            ++j;
        }
        if (i < a.size() && IsDigit(a[i])) return 1;
        if (j < b.size() && IsDigit(b[j])) return -1;
        if (firstDifference != 0) return firstDifference;
    }
    return 0;
}

}  // namespace

int DebianVersion::Compare(std::string_view a, std::string_view b) {
    const Parts left = Split(a);
    const Parts right = Split(b);
    if (left.Epoch != right.Epoch) return left.Epoch < right.Epoch ? -1 : 1;
    if (const int upstream = ComparePart(left.Upstream, right.Upstream); upstream != 0) {
        return upstream;
    }
    return ComparePart(left.Revision, right.Revision);
}

}  // namespace Velmora::Host::Linux
