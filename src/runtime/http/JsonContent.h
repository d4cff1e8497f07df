#pragma once

#include <memory>
#include <string>

#include "runtime/http/StringContent.h"
#include "runtime/json/JsonOptions.h"
#include "runtime/json/JsonSerializer.h"

namespace Velmora::Runtime {

// A value written as JSON text, Content-Type "application/json; charset=utf-8". Server calls use
// the web defaults (camel-case names, nulls written).
class JsonContent : public StringContent {
public:
    explicit JsonContent(std::string json) : StringContent(std::move(json), "application/json") {}

    template <class T>
    static std::shared_ptr<JsonContent> Create(const T& value,
                                               const JsonOptions& options = JsonOptions::Web()) {
        return std::make_shared<JsonContent>(JsonSerializer::Serialize(value, options));
    }
};

}  // namespace Velmora::Runtime
