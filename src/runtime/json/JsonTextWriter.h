#pragma once

#include <string>
#include <vector>

#include "runtime/json/JsonWriter.h"

namespace Velmora::Runtime {

// Writes compact JSON text (no white space), the form sent to the server and the page.
class JsonTextWriter final : public JsonWriter {
public:
    void BeginObject() override;
    void EndObject() override;
    void BeginArray() override;
    void EndArray() override;
    void Key(std::string_view name) override;

    void Null() override;
    void Bool(bool value) override;
    void Int(std::int64_t value) override;
    void UInt(std::uint64_t value) override;
    void Double(double value) override;
    void String(std::string_view value) override;
    void Value(const boost::json::value& value) override;

    std::string Take() { return std::move(text_); }

private:
    void BeforeValue();
    void AppendQuoted(std::string_view value);

    std::string text_;
    std::vector<char> firstInContainer_;  // one entry per open object or array
    bool afterKey_ = false;
};

}  // namespace Velmora::Runtime
