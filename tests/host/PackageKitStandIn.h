#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::Host::Testing {

// A stand-in for PackageKit on a test's private bus: it owns org.freedesktop.PackageKit and
// speaks the part of its interface a client installing a local file uses (CreateTransaction;
// the transaction's SetHints and InstallFiles; its ErrorCode, Finished and Destroy signals),
// answering each installation as told: installed, failed, or refused (the member dismissed the
// authorisation prompt). It runs on a thread of its own.
class PackageKitStandIn {
public:
    enum class Answer { Install, Fail, Refuse };

    // What one InstallFiles call asked for.
    struct Installation {
        std::uint64_t Flags = 0;
        std::vector<std::string> Files;
        std::vector<std::string> Hints;
        // The first bytes of the first file at the time of the call ("" when it was missing).
        std::string FileStart;
    };

    PackageKitStandIn(std::string busAddress, Answer answer);
    ~PackageKitStandIn();
    PackageKitStandIn(const PackageKitStandIn&) = delete;
    PackageKitStandIn& operator=(const PackageKitStandIn&) = delete;

    std::vector<Installation> Installations() const;

    // What the stand-in's thread works on.
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace Velmora::Host::Testing
