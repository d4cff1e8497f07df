#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "components/AttributeValue.h"
#include "components/RenderTreeBuilder.h"

namespace Velmora::Components {

// An attribute a parent passes to a component for the element it renders (id, class, title,
// rows, ...). Unlike AttributeValue it owns its text, so it can be kept as a parameter.
//
//     input.Attributes = {{"id", "chat-text"}, {"rows", 3}, {"readonly", isSending}};
class HtmlAttribute {
public:
    HtmlAttribute(std::string_view name, const AttributeValue& value)
        : name_(name), kind_(value.GetKind()), text_(value.Text()), bool_(value.Bool()) {}

    const std::string& Name() const { return name_; }
    AttributeValue Value() const {
        switch (kind_) {
            case AttributeValue::Kind::Text:
                return AttributeValue(std::string_view(text_));
            case AttributeValue::Kind::Bool:
                return AttributeValue(bool_);
            case AttributeValue::Kind::Absent:
                break;
        }
        return AttributeValue();
    }

    // Writes every attribute except those named in `skip` on the element being written.
    static void WriteAll(RenderTreeBuilder& builder, const std::vector<HtmlAttribute>& attributes,
                         std::initializer_list<std::string_view> skip = {}) {
        for (const auto& attribute : attributes) {
            bool skipped = false;
            for (auto name : skip) skipped = skipped || attribute.Name() == name;
            if (!skipped) builder.Attribute(attribute.Name(), attribute.Value());
        }
    }
    // The text of the attribute `name`, or empty.
    static std::string Find(const std::vector<HtmlAttribute>& attributes, std::string_view name) {
        for (const auto& attribute : attributes) {
            if (attribute.Name() == name && attribute.kind_ == AttributeValue::Kind::Text) {
                return attribute.text_;
            }
        }
        return {};
    }

private:
    std::string name_;
    AttributeValue::Kind kind_;
    std::string text_;
    bool bool_;
};

}  // namespace Velmora::Components
