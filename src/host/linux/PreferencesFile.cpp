/*
 * Keeps the preferences in memory after the first successful load and writes the whole set back on
 * each change. The public calls that touch the values take the lock and go through Loaded, which
 * reads the file on first use. Changes are made on a copy that Save writes out, so a failed write
 * leaves the values in memory as they were.
 */
#include "host/linux/PreferencesFile.h"

#include <boost/json.hpp>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

#include "runtime/io/AtomicFileWriter.h"
#include "runtime/io/XdgFolders.h"

namespace Velmora::Host::Linux {

namespace {

constexpr const char* kFileName = "preferences.json";
// A file that is not a JSON object of texts is kept beside the new one for inspection.
constexpr const char* kDamagedSuffix = ".damaged";

std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A missing file is the normal first start; other failures throw, so an unreadable file is
        // not taken for an empty one and overwritten.
        if (errno == ENOENT) return std::nullopt;
        throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<std::map<std::string, std::string>> Parse(const std::string& text) {
    boost::system::error_code error;
    auto value = boost::json::parse(text, error);
    if (error || !value.is_object()) return std::nullopt;
    std::map<std::string, std::string> values;
    for (const auto& [key, item] : value.as_object()) {
        // One value of another type rejects the whole file: {"a":"x","b":1} yields nothing, not
        // just "a".
        if (!item.is_string()) return std::nullopt;
        values.emplace(std::string(key), std::string(item.as_string()));
    }
    return values;
}

}  // namespace

std::filesystem::path PreferencesFile::DefaultPath() {
    return Runtime::XdgFolders::AppConfigFolder() / kFileName;
}

PreferencesFile::PreferencesFile(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<std::string> PreferencesFile::Get(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto& values = Loaded();
    auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

void PreferencesFile::Set(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    Values& loaded = Loaded();
    // The value it holds already: no write (each one flushes the disk twice).
    if (const auto found = loaded.find(key); found != loaded.end() && found->second == value)
        return;
    Values changed = loaded;
    changed[key] = value;
    Save(changed);
}

void PreferencesFile::Remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    Values changed = Loaded();
    if (changed.erase(key) == 0) return;
    Save(changed);
}

std::string PreferencesFile::GetOrCreate(const std::string& key,
                                         const std::function<std::string()>& create) {
    // The lock is held while create runs and is not recursive, so create must not call back into
    // this instance.
    std::lock_guard lock(mutex_);
    Values changed = Loaded();
    auto found = changed.find(key);
    // An empty stored value counts as absent and is replaced.
    if (found != changed.end() && !found->second.empty()) return found->second;
    std::string value = create();
    changed[key] = value;
    Save(changed);
    return value;
}

// Call with the lock held. If reading throws, values_ stays unset and the next call reads again.
PreferencesFile::Values& PreferencesFile::Loaded() {
    if (values_) return *values_;
    auto text = ReadWhole(path_);
    if (!text) return values_.emplace();
    if (auto parsed = Parse(*text)) return values_.emplace(std::move(*parsed));
    std::error_code ignored;
    // Moves the file aside before a later Save can replace it. A failed rename is ignored and the
    // preferences start empty either way.
    std::filesystem::rename(path_, path_.string() + kDamagedSuffix, ignored);
    return values_.emplace();
}

// The memory copy changes only once the file holds the new values.
void PreferencesFile::Save(const Values& values) {
    boost::json::object object;
    for (const auto& [key, value] : values) object[key] = value;
    Runtime::AtomicFileWriter::Write(path_, boost::json::serialize(object));
    values_ = values;
}

}  // namespace Velmora::Host::Linux
