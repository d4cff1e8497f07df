#pragma once

namespace Velmora::Shared::Services {

// Gives memory that the client no longer uses back to the system, once much of what it showed
// has gone (a long conversation left for a new chat or another thread): what the UI process
// freed but its allocator kept. The work runs later, at a quiet moment; calling it again before
// then does nothing more. Call it on the UI thread.
class IMemoryRelease {
public:
    virtual ~IMemoryRelease() = default;
    virtual void ReleaseUnusedMemory() = 0;
};

// For compositions without a window (tests, benchmarks): nothing to release.
class NoMemoryRelease final : public IMemoryRelease {
public:
    void ReleaseUnusedMemory() override {}
};

}  // namespace Velmora::Shared::Services
