/*
 * Offers the passwords saved for the account website. The constructor starts a check for whether
 * there is one, and IsSupported reports what it found. A pick reads the list, has the member
 * choose a user name and returns the matching entry. It shares one completion with the
 * cancellation token; a failure, a cancellation or a pick already under way gives an empty result.
 */
#include "host/services/CredentialPickerService.h"

#include "runtime/tasks/CancellationToken.h"
#include "runtime/tasks/TaskCompletionSource.h"

namespace Velmora::Host::Services {

using Shared::Services::SavedCredential;
using Result = std::optional<SavedCredential>;

namespace {

// Hands the pick's answer (nothing when it failed) to whoever waits for it.
Runtime::Task<> Relay(Runtime::Task<Result> pick,
                      Runtime::TaskCompletionSource<Result> completion) {
    Result result;
    try {
        result = co_await pick;
    } catch (...) {
        result.reset();
    }
    completion.TrySetResult(std::move(result));
}

}  // namespace

CredentialPickerService::CredentialPickerService(
    std::shared_ptr<Linux::ISavedPasswordSource> source,
    std::shared_ptr<Linux::ICredentialChooser> chooser, std::string accountWebsiteOrigin)
    : source_(std::move(source)),
      chooser_(std::move(chooser)),
      origin_(std::move(accountWebsiteOrigin)) {
    // Comes after the initialisers because the check reads source_ and origin_.
    availabilityChecked_ = CheckAvailabilityAsync();
}

Runtime::Task<> CredentialPickerService::CheckAvailabilityAsync() {
    bool found = false;
    try {
        found = co_await source_->HasSavedPasswordAsync(origin_);
    } catch (...) {
        // A store that cannot be asked offers nothing.
    }
    // Also reached after a failure, with `found` still false.
    available_.store(found);
}

bool CredentialPickerService::IsSupported() const {
    return available_.load();
}

Runtime::Task<bool> CredentialPickerService::TrySaveCredentialAsync(std::string, std::string,
                                                                    Runtime::CancellationToken) {
    // Nothing is stored, whatever the input; the caller gets false at once.
    return Runtime::Task<bool>::FromResult(false);
}

// The list and the choice; entries without a user name are never offered.
Runtime::Task<Result> CredentialPickerService::PickAsync() {
    auto saved = co_await source_->FindForOriginAsync(origin_);
    // Must run before the names are copied, so that an index into `usernames` is also an index
    // into `saved`. Entries "ann", "" and "bob" become "ann" and "bob", and choice 1 then means
    // "bob" in both.
    std::erase_if(saved, [](const SavedCredential& entry) { return entry.Username.empty(); });
    if (saved.empty()) co_return std::nullopt;
    std::vector<std::string> usernames;
    for (const auto& entry : saved) usernames.push_back(entry.Username);
    const auto chosen = co_await chooser_->ChooseAsync(std::move(usernames));
    // No choice, or an index beyond the list, counts as nothing picked.
    if (!chosen || *chosen >= saved.size()) co_return std::nullopt;
    co_return saved[*chosen];
}

Runtime::Task<Result> CredentialPickerService::PickSavedCredentialAsync(
    Runtime::CancellationToken token) {
    // The exchange tests and sets the flag in one step. A second caller sees 1 and leaves without
    // clearing the flag, which belongs to the first.
    if (isPicking_.exchange(1) == 1) co_return std::nullopt;
    Result result;
    try {
        // The first of the choice and the cancellation wins.
        Runtime::TaskCompletionSource<Result> completion;
        // Not awaited here, so that a cancellation can end the wait below while the chooser is
        // still open. PickAsync gets no token; an answer that comes after the cancellation is
        // dropped by TrySetResult.
        Runtime::FireAndForget(Relay(PickAsync(), completion), "picking a saved password");
        auto registration =
            token.Register([completion]() mutable { completion.TrySetResult(std::nullopt); });
        result = co_await completion.Task();
    } catch (...) {
        result.reset();
    }
    // Reached after an exception too, because the catch above swallows it; if the flag stayed at
    // 1, later picks would return nothing.
    isPicking_.exchange(0);
    co_return result;
}

}  // namespace Velmora::Host::Services
