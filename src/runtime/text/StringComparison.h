#pragma once

namespace Velmora::Runtime {

// How two texts are compared: code unit by code unit, or the same after mapping every character
// to upper case with the culture-independent simple case rules.
enum class StringComparison {
    Ordinal,
    OrdinalIgnoreCase,
};

}  // namespace Velmora::Runtime
