/*
 * Recovers the kind and id from a message by streaming it through a Boost.JSON parser whose
 * handler keeps just those two members. The handler tracks nesting depth and the latest key of the
 * outermost object, and ignores values found anywhere else. Read returns what was gathered when
 * parsing ended, whether at the end of the text or at an error.
 */
#include "components/PageMessageHeader.h"

#include <cstdint>
#include <string>

#include <boost/json/basic_parser_impl.hpp>

#include "runtime/json/JsonSerializer.h"

namespace Velmora::Components {

namespace {

namespace json = boost::json;
using boost::system::error_code;

// Collects "k" and "id" of the outermost object while the parser goes through the text; it
// builds nothing else, and the parser stops at the codec's depth limit as a full parse would.
class HeaderHandler {
public:
    // basic_parser requires these four limits of its handler; the largest size_t value means that
    // sizes are not restricted, leaving depth as the limit set here.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    // Filled as values complete, so it is usable even if parsing stops early. A repeated member
    // overwrites the earlier one.
    json::object Header;

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return Enter(true); }
    bool on_object_end(std::size_t, error_code&) { return Leave(); }
    bool on_array_begin(error_code&) { return Enter(false); }
    bool on_array_end(std::size_t, error_code&) { return Leave(); }
    // The parser may deliver a key in pieces, which are joined in partial_. Keys of nested objects
    // are not recorded.
    bool on_key_part(json::string_view part, std::size_t, error_code&) {
        if (InOutermostObject()) partial_.append(part);
        return true;
    }
    bool on_key(json::string_view part, std::size_t, error_code&) {
        if (InOutermostObject()) {
            partial_.append(part);
            key_ = std::move(partial_);
            // A moved-from string has an unspecified value, so it is cleared before the next key
            // or string is gathered in it.
            partial_.clear();
        }
        return true;
    }
    bool on_string_part(json::string_view part, std::size_t, error_code&) {
        if (IsMember("k")) partial_.append(part);
        return true;
    }
    bool on_string(json::string_view part, std::size_t, error_code&) {
        if (IsMember("k")) {
            partial_.append(part);
            // Stored only once the string is complete; a kind cut off midway never reaches Header.
            Header["k"] = partial_;
            partial_.clear();
        }
        return true;
    }
    bool on_number_part(json::string_view, error_code&) { return true; }
    bool on_int64(std::int64_t value, json::string_view, error_code&) { return Number(value); }
    bool on_uint64(std::uint64_t value, json::string_view, error_code&) { return Number(value); }
    bool on_double(double value, json::string_view, error_code&) { return Number(value); }
    bool on_bool(bool, error_code&) { return true; }
    bool on_null(error_code&) { return true; }
    bool on_comment_part(json::string_view, error_code&) { return true; }
    bool on_comment(json::string_view, error_code&) { return true; }

private:
    // Only the first container decides whether members count. In [{"k":"x"}] the outermost is an
    // array, so nothing is collected.
    bool Enter(bool object) {
        if (depth_ == 0) outermostIsObject_ = object;
        ++depth_;
        return true;
    }
    bool Leave() {
        --depth_;
        return true;
    }
    // In {"k":"call","id":7,"a":{"id":9}} the 9 arrives at depth 2 and is ignored, so the id stays
    // 7.
    bool InOutermostObject() const { return depth_ == 1 && outermostIsObject_; }
    bool IsMember(std::string_view key) const { return InOutermostObject() && key_ == key; }
    // Keeps the numeric kind the parser reported, so a large unsigned id is not rounded through a
    // double.
    template <class T>
    bool Number(T value) {
        if (IsMember("id")) Header["id"] = value;
        return true;
    }

    std::size_t depth_ = 0;
    bool outermostIsObject_ = false;
    std::string key_;
    std::string partial_;
};

}  // namespace

json::object PageMessageHeader::Read(std::string_view message) {
    json::parse_options options;
    options.max_depth = Runtime::JsonSerializer::MaxDepth;
    json::basic_parser<HeaderHandler> parser(options);
    error_code error;
    // The first argument, false, says that no more text follows. An error ends parsing but leaves
    // the members already completed in Header.
    parser.write_some(false, message.data(), message.size(), error);
    return std::move(parser.handler().Header);
}

}  // namespace Velmora::Components
