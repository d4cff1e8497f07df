// The token store over the real Secret Service. Run by run-with-keyring.sh inside a private
// D-Bus session: with an unlocked gnome-keyring-daemon (SecretServiceTest), with one whose login
// keyring each test locks (LockedKeyringTest; the session has no prompter, so an unlock is
// refused at once), and with none at all (NoSecretServiceTest, --no-keyring).
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostTestSupport.h"
#include "host/linux/LibsecretKeychain.h"
#include "host/linux/SecretServicePasswordSource.h"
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

class LockedKeyringTest : public KeyringTest {
protected:
    // Locks the login keyring through the Secret Service's own call.
    static void LockKeyring() {
        ASSERT_EQ(std::system("gdbus call --session --dest org.freedesktop.secrets "
                              "--object-path /org/freedesktop/secrets "
                              "--method org.freedesktop.Secret.Service.Lock "
                              "\"['/org/freedesktop/secrets/collection/login']\" >/dev/null"),
                  0);
    }
    static bool KeyringLocked() {
        return std::system(
                   "gdbus call --session --dest org.freedesktop.secrets "
                   "--object-path /org/freedesktop/secrets/collection/login "
                   "--method org.freedesktop.DBus.Properties.Get "
                   "org.freedesktop.Secret.Collection Locked | grep -q true") == 0;
    }
};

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

    // A restart asks the keychain again, and finds it still missing.
    auto restarted = NewStore(Keychain());
    EXPECT_FALSE(restarted->IsInFallbackMode());
    EXPECT_EQ(Run(restarted->GetAccessTokenAsync()), std::nullopt);
    EXPECT_TRUE(restarted->IsInFallbackMode());
}

// A locked keyring (one per run: the session cannot unlock it again). The token entry is no
// missing entry: the read fails as unavailable, the store keeps this run's session in memory and
// says so once, and the entry stays in the keyring for a later run. The saved-password offer
// finds the website's entry by its attributes alone, without unlocking anything.
TEST_F(LockedKeyringTest, ALockedKeyringIsUnavailableForTokensYetShowsASavedPassword) {
    ASSERT_EQ(std::system("printf pw | secret-tool store --label=saved "
                          "xdg:schema org.epiphany.FormPassword "
                          "uri https://account.example.org username ann"),
              0);
    Run(NewStore(Keychain())->StoreTokensAsync(Session("kept")));
    LockKeyring();
    ASSERT_TRUE(KeyringLocked());

    try {
        Run(Keychain()->GetAsync(DesktopTokenStorage::AccessTokenKey));
        FAIL() << "a locked entry read as missing";
    } catch (const KeychainException& error) {
        EXPECT_EQ(error.Kind(), KeychainErrorKind::Unavailable) << error.what();
    }
    // An entry that was never written is still simply missing.
    EXPECT_EQ(Run(Keychain()->GetAsync("never-written")), std::nullopt);

    auto store = NewStore(Keychain());
    int notices = 0;
    auto subscription = store->SessionKeptInMemory().Subscribe([&] { ++notices; });
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), std::nullopt);
    EXPECT_TRUE(store->IsInFallbackMode());
    Run(store->StoreTokensAsync(Session("run")));
    EXPECT_EQ(Run(store->GetAccessTokenAsync()), "access-run");
    EXPECT_EQ(notices, 1);

    Linux::SecretServicePasswordSource source;
    EXPECT_TRUE(Run(source.HasSavedPasswordAsync("https://account.example.org")));
    EXPECT_FALSE(Run(source.HasSavedPasswordAsync("https://elsewhere.example.org")));

    EXPECT_TRUE(KeyringLocked()) << "nothing unlocked the keyring";
    EXPECT_EQ(std::system("secret-tool search --all key access_token 2>/dev/null | "
                          "grep -q access_token"),
              0)
        << "the locked entry is still there";
}

TEST_F(NoSecretServiceTest, NoSavedPasswordWithoutASecretService) {
    Linux::SecretServicePasswordSource source;
    EXPECT_FALSE(Run(source.HasSavedPasswordAsync("https://account.example.org")));
}

}  // namespace
}  // namespace Velmora::Host::Services
