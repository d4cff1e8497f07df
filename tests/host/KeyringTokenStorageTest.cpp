// The token store over the real Secret Service. Run by run-with-keyring.sh inside a private
// D-Bus session: with an unlocked gnome-keyring-daemon (SecretServiceTest), and with none at all
// (NoSecretServiceTest, --no-keyring).
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "host/linux/LibsecretKeychain.h"
#include "host/services/DesktopTokenStorage.h"
#include "runtime/tasks/RunLoopDispatcher.h"
#include "runtime/tasks/TaskCombinators.h"
#include "shared/services/KeychainException.h"

namespace Velmora::Host::Services {
namespace {

using Linux::LibsecretKeychain;
using Linux::PreferencesFile;
using Shared::Models::Auth::LoginResponse;
using Shared::Services::KeychainErrorKind;
using Shared::Services::KeychainException;
using Testing::ReadFile;

LoginResponse Session(std::string suffix) {
    LoginResponse response;
    response.AccessToken = "access-" + suffix;
    response.RefreshToken = "refresh-" + suffix;
    response.UserId = "user-" + suffix;
    return response;
}

// Records the order in which values reach the keychain.
class RecordingKeychain : public Shared::Services::IKeychain {
public:
    explicit RecordingKeychain(std::shared_ptr<Shared::Services::IKeychain> inner)
        : inner_(inner) {}
    Runtime::Task<std::optional<std::string>> GetAsync(std::string key) override {
        return inner_->GetAsync(key);
    }
    Runtime::Task<> SetAsync(std::string key, std::string value) override {
        Writes.push_back(value);
        return inner_->SetAsync(key, value);
    }
    Runtime::Task<> RemoveAsync(std::string key) override { return inner_->RemoveAsync(key); }

    std::vector<std::string> Writes;

private:
    std::shared_ptr<Shared::Services::IKeychain> inner_;
};

class KeyringTest : public ::testing::Test {
protected:
    std::shared_ptr<DesktopTokenStorage> NewStore(
        std::shared_ptr<Shared::Services::IKeychain> keychain) {
        return std::make_shared<DesktopTokenStorage>(keychain, Preferences(), nullptr);
    }
    std::shared_ptr<PreferencesFile> Preferences() const {
        return std::make_shared<PreferencesFile>(folder / "preferences.json");
    }
    // Entries of each test under a service name of its own.
    std::shared_ptr<LibsecretKeychain> Keychain() const {
        return std::make_shared<LibsecretKeychain>(
            std::string("org.velmora.Tests.") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    template <class T>
    T Run(const Runtime::Task<T>& task) {
        return dispatcher.RunUntilComplete(task);
    }

    Runtime::RunLoopDispatcher dispatcher;
    Testing::TempFolder folder;
};

using SecretServiceTest = KeyringTest;
using NoSecretServiceTest = KeyringTest;

TEST_F(SecretServiceTest, TokensAreStoredReadAndClearedInTheKeyring) {
    auto store = NewStore(Keychain());
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), std::nullopt);
    Run(store->StoreTokensAsync(Session("1")));

    // Another process (a restart) reads them from the keyring.
    auto restarted = NewStore(Keychain());
    EXPECT_EQ(Run(restarted->GetAccessTokenAsync()), "access-1");
    EXPECT_EQ(Run(restarted->GetRefreshTokenAsync()), "refresh-1");
    EXPECT_EQ(Run(restarted->GetUserIdAsync()), "user-1");
    EXPECT_FALSE(restarted->IsInFallbackMode());
    EXPECT_FALSE(std::filesystem::exists(folder / "preferences.json"));

    Run(restarted->ClearTokensAsync());
    Run(restarted->ClearTokensAsync());  // nothing left to remove is no error
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), std::nullopt);
    EXPECT_EQ(Run(store->GetUserIdAsync()), std::nullopt);
}

TEST_F(SecretServiceTest, ALegacyPlainEntryIsTakenOnceAndNeverLeftInTheClear) {
    Preferences()->Set(DesktopTokenStorage::AccessTokenKey, "legacy-access");
    auto store = NewStore(Keychain());

    EXPECT_EQ(Run(store->GetAccessTokenAsync()), "legacy-access");
    EXPECT_TRUE(store->IsInFallbackMode());
    EXPECT_EQ(ReadFile(folder / "preferences.json").find("legacy-access"), std::string::npos);

    Run(store->ClearTokensAsync());
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), std::nullopt);
    EXPECT_EQ(Run(NewStore(Keychain())->GetAccessTokenAsync()), std::nullopt);
}

TEST_F(SecretServiceTest, ConcurrentStoresNeverInterleave) {
    auto keychain = std::make_shared<RecordingKeychain>(Keychain());
    auto store = NewStore(keychain);
    std::vector<Runtime::Task<>> stores;
    for (int index = 0; index < 4; ++index) {
        stores.push_back(store->StoreTokensAsync(Session(std::to_string(index))));
    }
    Run(Runtime::WhenAll(stores));

    ASSERT_EQ(keychain->Writes.size(), 12u);
    for (std::size_t index = 0; index < 12; index += 3) {
        const auto suffix = keychain->Writes[index].substr(std::string("access-").size());
        EXPECT_EQ(keychain->Writes[index + 1], "refresh-" + suffix);
        EXPECT_EQ(keychain->Writes[index + 2], "user-" + suffix);
    }
    const auto last = keychain->Writes.back().substr(std::string("user-").size());
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), "access-" + last);
    EXPECT_EQ(Run(store->GetRefreshTokenAsync()), "refresh-" + last);
    Run(store->ClearTokensAsync());
}

TEST_F(NoSecretServiceTest, TheKeychainReportsItselfUnavailable) {
    try {
        Run(Keychain()->GetAsync("access_token"));
        FAIL() << "the keychain answered without a Secret Service";
    } catch (const KeychainException& error) {
        EXPECT_EQ(error.Kind(), KeychainErrorKind::Unavailable) << error.what();
    }
}

TEST_F(NoSecretServiceTest, TheStoreKeepsTheSessionInMemoryOnly) {
    auto store = NewStore(Keychain());
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), std::nullopt);
    EXPECT_TRUE(store->IsInFallbackMode());

    Run(store->StoreTokensAsync(Session("9")));
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), "access-9");
    const auto preferences = ReadFile(folder / "preferences.json");
    EXPECT_EQ(preferences.find("-9"), std::string::npos) << preferences;

    auto restarted = NewStore(Keychain());
    EXPECT_TRUE(restarted->IsInFallbackMode());
    EXPECT_EQ(Run(restarted->GetAccessTokenAsync()), std::nullopt);
}

}  // namespace
}  // namespace Velmora::Host::Services
