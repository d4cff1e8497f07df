/*
 * Answers each call at once with a fixed negative result, so code that depends on a picker can
 * await it like any other.
 */
#pragma once

#include "shared/services/ICredentialPickerService.h"

namespace Velmora::Shared::Services {

// The picker of a host without saved passwords: it offers nothing.
class NullCredentialPickerService final : public ICredentialPickerService {
public:
    bool IsSupported() const override { return false; }
    Runtime::Task<std::optional<SavedCredential>> PickSavedCredentialAsync(
        Runtime::CancellationToken) override {
        // The result is already known, so the cancellation token has nothing to stop.
        return Runtime::Task<std::optional<SavedCredential>>::FromResult(std::nullopt);
    }
    Runtime::Task<bool> TrySaveCredentialAsync(std::string, std::string,
                                               Runtime::CancellationToken) override {
        return Runtime::Task<bool>::FromResult(false);
    }
};

}  // namespace Velmora::Shared::Services
