#pragma once

#include <string_view>

namespace boost::json {
class object;
}

namespace Velmora::Components {

// A message from the page of a kind that another part of the framework handles (script interop
// registers its kinds with Renderer::RegisterMessageHandler).
class PageMessage {
public:
    PageMessage(std::string_view kind, const boost::json::object& json, std::string_view text)
        : kind_(kind), json_(json), text_(text) {}

    std::string_view Kind() const { return kind_; }
    const boost::json::object& Json() const { return json_; }
    std::string_view Text() const { return text_; }

private:
    std::string_view kind_;
    const boost::json::object& json_;
    std::string_view text_;
};

}  // namespace Velmora::Components
