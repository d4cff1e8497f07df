#pragma once

#include <string>
#include <vector>

namespace Velmora::Components {

class IJSRuntime;

// The script runtime whose values are being converted on this thread: the JSON converters of
// callback references, object references and binary data need it to register or look up what
// they stand for. Scopes nest; the innermost wins.
class JSInteropScope {
public:
    explicit JSInteropScope(IJSRuntime& runtime);
    ~JSInteropScope();
    JSInteropScope(const JSInteropScope&) = delete;
    JSInteropScope& operator=(const JSInteropScope&) = delete;

    // The runtime of the innermost scope; throws std::logic_error outside any scope (a reference
    // converted to JSON other than as a script argument).
    static IJSRuntime& Current();
    // Remembers binary data registered while this scope converts a call's arguments.
    static void AddBinaryToken(std::string token);
    std::vector<std::string> TakeBinaryTokens() { return std::move(binaryTokens_); }

private:
    IJSRuntime& runtime_;
    JSInteropScope* outer_;
    std::vector<std::string> binaryTokens_;
};

}  // namespace Velmora::Components
