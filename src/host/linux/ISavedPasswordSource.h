#pragma once

#include <string>
#include <vector>

#include "runtime/tasks/Task.h"
#include "shared/services/SavedCredential.h"

namespace Velmora::Host::Linux {

// The user's saved web-form passwords.
class ISavedPasswordSource {
public:
    virtual ~ISavedPasswordSource() = default;

    // Whether the store holds a password saved for the website at `origin`, found by its
    // attributes alone: nothing is unlocked, nothing prompts, no secret is read. False when the
    // store does not answer. Runs off the calling thread.
    virtual Runtime::Task<bool> HasSavedPasswordAsync(std::string origin) = 0;
    // The credentials saved for the website at `origin` ("https://account.example.org"), in the
    // store's order. Fails when the store cannot be read.
    virtual Runtime::Task<std::vector<Shared::Services::SavedCredential>> FindForOriginAsync(
        std::string origin) = 0;
};

}  // namespace Velmora::Host::Linux
