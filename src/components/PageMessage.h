#pragma once

#include <string_view>

namespace boost::json {
class object;
}

namespace Velmora::Components {

// A message from the page of a kind that another part of the framework handles (script interop
// registers its kinds with Renderer::RegisterMessageHandler).
//
// A message that could not be read whole (nested deeper than the JSON codec reads) but whose
// kind and id could is still delivered, so that the call it answers or makes can be answered:
// then ReadError() says why, and Json() holds only "k" and "id".
class PageMessage {
public:
    PageMessage(std::string_view kind, const boost::json::object& json, std::string_view text,
                std::string_view readError = {})
        : kind_(kind), json_(json), text_(text), readError_(readError) {}

    std::string_view Kind() const { return kind_; }
    const boost::json::object& Json() const { return json_; }
    std::string_view Text() const { return text_; }
    bool IsComplete() const { return readError_.empty(); }
    std::string_view ReadError() const { return readError_; }

private:
    std::string_view kind_;
    const boost::json::object& json_;
    std::string_view text_;
    std::string_view readError_;
};

}  // namespace Velmora::Components
