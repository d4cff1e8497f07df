#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Velmora::Host::Linux {

// The user's preferences: one JSON object of text values in one file (0600 in a 0700 folder),
// rewritten whole through the atomic writer on every change, so a crash in the middle of a write
// leaves the previous file intact. One instance serves the process; every call is synchronous
// and takes the instance's lock. Never used for secrets.
class PreferencesFile {
public:
    // The file of the signed-in user: preferences.json in the application's config folder.
    static std::filesystem::path DefaultPath();

    explicit PreferencesFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return path_; }

    // The stored value, or nullopt when the key is absent. Throws std::system_error when the
    // file cannot be read.
    std::optional<std::string> Get(const std::string& key);
    // Throws std::system_error when the file cannot be written; the value is then not stored.
    void Set(const std::string& key, const std::string& value);
    // Removing an absent key writes nothing.
    void Remove(const std::string& key);
    // The stored value when it is not empty; otherwise stores and returns `create()`, all under
    // the lock, so concurrent callers agree on one value.
    std::string GetOrCreate(const std::string& key, const std::function<std::string()>& create);

private:
    using Values = std::map<std::string, std::string>;

    Values& Loaded();
    void Save(const Values& values);

    std::filesystem::path path_;
    std::mutex mutex_;
    std::optional<Values> values_;
};

}  // namespace Velmora::Host::Linux
