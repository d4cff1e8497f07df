#pragma once

#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "runtime/json/JsonWriter.h"

namespace Velmora::Runtime {

// Builds a boost::json::value tree, for callers that combine JSON before sending it.
class JsonValueWriter final : public JsonWriter {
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

    boost::json::value Take() { return std::move(root_); }

private:
    boost::json::value& Put(boost::json::value value);

    boost::json::value root_;
    std::vector<boost::json::value*> open_;  // open objects and arrays, innermost last
    std::string key_;
};

}  // namespace Velmora::Runtime
