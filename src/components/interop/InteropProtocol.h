#pragma once

#include <string_view>

namespace Velmora::Components {

// The literals of script interop shared with the page (web/framework/interopProtocol.js holds
// the same values; docs/component-protocol.md describes the messages).
struct InteropProtocol {
    // Message kinds ("k").
    static constexpr std::string_view Call = "js.call";                  // C++ -> page
    static constexpr std::string_view CallDone = "js.done";              // page -> C++
    static constexpr std::string_view DisposeObject = "js.dispose";      // C++ -> page
    static constexpr std::string_view InvokeCallback = "js.callback";    // page -> C++
    static constexpr std::string_view InvokeCallbacks = "js.callbacks";  // page -> C++
    static constexpr std::string_view CallbackDone = "js.callbackDone";  // C++ -> page
    static constexpr std::string_view ReleaseCallback = "js.release";    // C++ -> page

    // Keys of the tagged values that stand for references inside arguments and results.
    static constexpr std::string_view ElementTag = "__element";
    static constexpr std::string_view ObjectTag = "__object";
    static constexpr std::string_view CallbackTag = "__callback";
    static constexpr std::string_view BinaryTag = "__binary";

    // The identifier of a module import (its one argument is the module's path).
    static constexpr std::string_view ImportIdentifier = "import";
    // Functions of the framework's own page script (not on the page's global object).
    static constexpr std::string_view FocusFunction = "__velmora.focus";
    static constexpr std::string_view ReadFileFunction = "__velmora.readFile";

    // Where the host serves binary data handed to the page: this path, then the token.
    static constexpr std::string_view BinaryPathPrefix = "/_framework/binary/";
};

}  // namespace Velmora::Components
