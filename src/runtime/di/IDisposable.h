#pragma once

namespace Velmora::Runtime {

// An object that releases what it holds (subscriptions, timers, handles) when its owner ends,
// even while other references to it remain. The container calls Dispose on the singleton and
// scoped instances it created when their provider or scope is disposed. Dispose should not throw
// and may be called more than once.
class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

}  // namespace Velmora::Runtime
