/*
 * Checks where session tokens are kept: in the keychain normally, and in memory once the keychain
 * reports itself unavailable or a plain entry is found in the preferences. Tests inject keychain
 * failures by operation and kind, then compare the store's answers with the keychain's entries and
 * call log, the preferences file and the logged warnings. Tasks run on a dispatcher with a manual
 * clock, so retry delays are measured exactly. A second store built over the same keychain and
 * file plays the part of a restarted client.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "FaultInjectingKeychain.h"
#include "HostTestSupport.h"
#include "host/services/DesktopTokenStorage.h"
#include "runtime/logging/LoggerFactory.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"
#include "shared/auth/AuthTestSupport.h"

namespace Velmora::Host::Services {
namespace {

using Linux::PreferencesFile;
using Shared::Services::KeychainErrorKind;
using Shared::Services::KeychainException;
using Shared::Testing::Session;
using Testing::FaultInjectingKeychain;
using Testing::ReadFile;
using Operation = FaultInjectingKeychain::Operation;

class DesktopTokenStorageTest : public ::testing::Test {
protected:
    // With the manual clock, delays advance the dispatcher's own time, so a test can compare
    // elapsed time for equality.
    DesktopTokenStorageTest() { dispatcher.UseManualClock(); }

    // The store takes the keychain that the fixture holds at this moment. A test that replaces the
    // keychain has to do so before calling this.
    std::shared_ptr<DesktopTokenStorage> NewStore() {
        return std::make_shared<DesktopTokenStorage>(
            keychain, std::make_shared<PreferencesFile>(PreferencesPath()),
            logging->CreateLogger<DesktopTokenStorage>());
    }
    std::filesystem::path PreferencesPath() const { return folder / "preferences.json"; }
    // Opens the file anew through a separate object, so that a test sees what was written to it
    // and not what the store's own object holds.
    PreferencesFile Preferences() const { return PreferencesFile(PreferencesPath()); }
    // Drives the task to its end and returns its result; a fault in the task comes out here as an
    // exception, which EXPECT_THROW relies on.
    template <class T>
    T Run(const Runtime::Task<T>& task) {
        return dispatcher.RunUntilComplete(task);
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> messages;
        for (const auto& entry : sink->Entries()) {
            if (entry.Level == Runtime::LogLevel::Warning) messages.push_back(entry.Message);
        }
        return messages;
    }

    Runtime::RunLoopDispatcher dispatcher;
    Testing::TempFolder folder;
    std::shared_ptr<FaultInjectingKeychain> keychain = std::make_shared<FaultInjectingKeychain>();
    std::shared_ptr<Shared::Testing::CapturingLogSink> sink =
        std::make_shared<Shared::Testing::CapturingLogSink>();
    // The lambda uses sink, which is therefore declared above.
    std::shared_ptr<Runtime::LoggerFactory> logging = [this] {
        auto factory = std::make_shared<Runtime::LoggerFactory>();
        factory->AddSink(sink);
        return factory;
    }();
};

TEST_F(DesktopTokenStorageTest, EmptyValuesOfALaterSessionLeaveTheStoredOnes) {
    auto store = NewStore();
    Run(store->StoreTokensAsync(Session("a1", "r1", "u1")));
    // Only the access token has a value, so it alone is replaced: a2 joins the earlier r1 and u1.
    Run(store->StoreTokensAsync(Session("a2", "", "")));
    // An empty update is ignored too; otherwise the read below would not give a2.
    Run(store->UpdateAccessTokenAsync(""));
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), "a2");
    EXPECT_EQ(Run(store->GetRefreshTokenAsync()), "r1");
    EXPECT_EQ(Run(store->GetUserIdAsync()), "u1");
    Run(store->UpdateAccessTokenAsync("a3"));
    // Comparing the whole map also shows that no further entry was written.
    EXPECT_EQ(keychain->Entries(),
              (std::map<std::string, std::string>{
                  {"access_token", "a3"}, {"refresh_token", "r1"}, {"user_id", "u1"}}));
    Run(store->ClearTokensAsync());
    EXPECT_TRUE(keychain->Entries().empty());
    EXPECT_FALSE(store->IsInFallbackMode());
}

// A missing entry is an ordinary answer and not a keychain failure: the store stays in keychain
// mode and creates no preferences file.
TEST_F(DesktopTokenStorageTest, AnEntryNeverWrittenReadsAsNothingWithoutChangingMode) {
    auto store = NewStore();
    EXPECT_EQ(Run(store->GetRefreshTokenAsync()), std::nullopt);
    EXPECT_FALSE(store->IsInFallbackMode());
    EXPECT_FALSE(std::filesystem::exists(PreferencesPath()));
}

TEST_F(DesktopTokenStorageTest, ALegacyPlainEntryMovesIntoMemoryAndLeavesThePreferences) {
    Preferences().Set(DesktopTokenStorage::AccessTokenKey, "legacy-access");
    Preferences().Set(DesktopTokenStorage::RefreshTokenKey, "legacy-refresh");
    auto store = NewStore();

    // Reading the one entry is enough to switch the store to memory. The refresh token has not
    // been asked for yet.
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), "legacy-access");
    EXPECT_TRUE(store->IsInFallbackMode());
    auto preferences = Preferences();
    // The mode itself is not written to the file, so it does not carry over to the next start.
    EXPECT_EQ(preferences.Get(DesktopTokenStorage::FallbackSwitchKey), std::nullopt);
    EXPECT_EQ(preferences.Get(DesktopTokenStorage::AccessTokenKey), std::nullopt);
    EXPECT_EQ(Warnings().size(), 1u);

    // The refresh token was never read, yet clearing must remove it as well, from memory and from
    // the file.
    Run(store->ClearTokensAsync());
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), std::nullopt);
    EXPECT_EQ(Run(store->GetRefreshTokenAsync()), std::nullopt);
    EXPECT_EQ(ReadFile(PreferencesPath()).find("legacy"), std::string::npos);
}

// The keychain reporting itself unavailable in any of the three operations switches the store
// to memory for the rest of the run; the tokens never reach the preferences file, and the next
// start tries the keychain again.
TEST_F(DesktopTokenStorageTest, AnUnavailableKeychainKeepsTokensInMemoryOnly) {
    for (auto operation : {Operation::Get, Operation::Set, Operation::Remove}) {
        SCOPED_TRACE(static_cast<int>(operation));
        // A fresh keychain and no preferences file for each operation, so that a case does not
        // start with what the one before left.
        keychain = std::make_shared<FaultInjectingKeychain>();
        std::filesystem::remove(PreferencesPath());
        auto store = NewStore();
        int notices = 0;
        auto subscription = store->SessionKeptInMemory().Subscribe([&] { ++notices; });
        // Only one call fails. The keychain would work again afterwards, so its empty entries
        // below prove that the store no longer writes to it.
        keychain->FailNext(operation, KeychainErrorKind::Unavailable);

        switch (operation) {
            // Each failing operation is absorbed: the read gives nothing, and the write and the
            // removal complete without an exception.
            case Operation::Get:
                EXPECT_EQ(Run(store->GetUserIdAsync()), std::nullopt);
                break;
            case Operation::Set:
                Run(store->UpdateAccessTokenAsync("first"));
                break;
            case Operation::Remove:
                Run(store->ClearTokensAsync());
                break;
        }
        EXPECT_TRUE(store->IsInFallbackMode());
        Run(store->StoreTokensAsync(Session("secret-access", "secret-refresh", "user-7")));
        EXPECT_EQ(Run(store->GetAccessTokenAsync()), "secret-access");
        EXPECT_EQ(Run(store->GetUserIdAsync()), "user-7");
        EXPECT_TRUE(keychain->Entries().empty());
        EXPECT_FALSE(Preferences().Get(DesktopTokenStorage::FallbackSwitchKey).has_value());
        // The file need not exist at all; when it does, none of the tokens may be in it.
        if (std::filesystem::exists(PreferencesPath())) {
            const auto file = ReadFile(PreferencesPath());
            EXPECT_EQ(file.find("secret"), std::string::npos) << file;
        }
        // The member is told once that the session lasts for this run only.
        Run(store->StoreTokensAsync(Session("again-access", "again-refresh", "user-7")));
        EXPECT_EQ(notices, 1);

        // After a restart the keychain is asked again; the session of the fallback mode is gone.
        const auto callsBefore = keychain->Calls().size();
        auto restarted = NewStore();
        EXPECT_FALSE(restarted->IsInFallbackMode());
        EXPECT_EQ(Run(restarted->GetAccessTokenAsync()), std::nullopt);
        // One read makes exactly one keychain call, which shows that the new store did not start
        // in memory mode.
        EXPECT_EQ(keychain->Calls().size(), callsBefore + 1);
    }
}

// The switch is gone as soon as the store is constructed, before any token is asked for, and the
// token is then read from the keychain.
TEST_F(DesktopTokenStorageTest, AFallbackSwitchLeftByAnOlderVersionIsRemovedAndIgnored) {
    Preferences().Set(DesktopTokenStorage::FallbackSwitchKey, DesktopTokenStorage::FallbackOn);
    Run(keychain->SetAsync(DesktopTokenStorage::AccessTokenKey, "kept-access"));
    auto store = NewStore();
    EXPECT_FALSE(store->IsInFallbackMode());
    EXPECT_FALSE(Preferences().Get(DesktopTokenStorage::FallbackSwitchKey).has_value());
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), "kept-access");
}

TEST_F(DesktopTokenStorageTest, ARemovalFailingTwiceInTimeIsRetriedAfter100And200Ms) {
    auto store = NewStore();
    Run(store->StoreTokensAsync(Session("a", "r", "u")));
    // Two failures fit within the three attempts: the first removal fails, 100 ms pass, the second
    // fails, 200 ms pass, and the third succeeds. The other two entries go at the first attempt,
    // so the total is 300 ms.
    keychain->FailNext(Operation::Remove, KeychainErrorKind::Transient, 2);

    const auto start = dispatcher.Now();
    Run(store->ClearTokensAsync());

    EXPECT_EQ(dispatcher.Now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(keychain->Entries().empty());
    EXPECT_EQ(Warnings(), (std::vector<std::string>{
                              "Removing access_token from the keychain failed (attempt 1 of 3)",
                              "Removing access_token from the keychain failed (attempt 2 of 3)"}));
    EXPECT_FALSE(store->IsInFallbackMode());
}

TEST_F(DesktopTokenStorageTest, ARemovalThatKeepsFailingStopsTheClearAndFaults) {
    struct Case {
        const char* Name;
        KeychainErrorKind Kind;
        int Failures;
        std::size_t RemoveCalls;
    };
    // A transient error uses up all three attempts on the first entry, while another kind is not
    // retried. In both cases the clear ends there, so the three entries remain.
    const Case cases[] = {
        {"transient three times", KeychainErrorKind::Transient, 3, 3},
        {"another error at once", KeychainErrorKind::Other, 1, 1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        keychain = std::make_shared<FaultInjectingKeychain>();
        auto store = NewStore();
        Run(store->StoreTokensAsync(Session("a", "r", "u")));
        keychain->FailNext(Operation::Remove, item.Kind, item.Failures);

        EXPECT_THROW(Run(store->ClearTokensAsync()), KeychainException);

        std::size_t removeCalls = 0;
        // The bool counts as 0 or 1, so this sums the logged calls that are removals.
        for (const auto& call : keychain->Calls()) removeCalls += call.starts_with("remove");
        EXPECT_EQ(removeCalls, item.RemoveCalls);
        EXPECT_EQ(keychain->Entries().size(), 3u);
        EXPECT_FALSE(store->IsInFallbackMode());
        // The lock was released: the store still answers.
        EXPECT_EQ(Run(store->GetUserIdAsync()), "u");
    }
}

TEST_F(DesktopTokenStorageTest, AnotherKeychainErrorFaultsTheReadAndChangesNothing) {
    auto store = NewStore();
    keychain->FailNext(Operation::Get, KeychainErrorKind::Other);
    EXPECT_THROW(Run(store->GetAccessTokenAsync()), KeychainException);
    EXPECT_FALSE(store->IsInFallbackMode());
    // The injected failure is used up, so the same store asks the keychain again and finds no
    // entry.
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), std::nullopt);
}

TEST_F(DesktopTokenStorageTest, ConcurrentOperationsRunOneAfterAnother) {
    auto store = NewStore();
    // The delay keeps each keychain call pending for a while. Without a lock, the three operations
    // started below would mix their calls.
    keychain->SetDelay(std::chrono::milliseconds(10));
    auto first = store->StoreTokensAsync(Session("a1", "r1", "u1"));
    auto read = store->GetAccessTokenAsync();
    auto second = store->StoreTokensAsync(Session("a2", "r2", "u2"));
    // The read has another result type and is awaited separately. It waits its turn between the
    // two writes, so it sees a1 and not a2.
    Run(Runtime::WhenAll(std::vector<Runtime::Task<>>{first, second}));

    EXPECT_EQ(Run(read), "a1");
    EXPECT_EQ(keychain->Calls(),
              (std::vector<std::string>{"set access_token", "set refresh_token", "set user_id",
                                        "get access_token", "set access_token", "set refresh_token",
                                        "set user_id"}));
}

}  // namespace
}  // namespace Velmora::Host::Services
