/*
 * Stores texts by resource type, culture name and key, and finds them by walking from a specific
 * culture to the neutral one. Add parses and checks a whole document before it touches the shared
 * map; Find reads that map under the same mutex.
 */
#include "components/localization/StringResourceCatalog.h"

#include "runtime/json/JsonException.h"
#include "runtime/json/JsonSerializer.h"

namespace Velmora::Components {

void StringResourceCatalog::Add(std::type_index resource, std::string_view culture,
                                std::string_view json) {
    // Going through CultureInfo gives the canonical name, so texts added for "en-us" are filed
    // under "en-US", the name Find searches by.
    std::string cultureName = CultureInfo(culture).Name();
    boost::json::value document = Runtime::JsonSerializer::Parse(json);
    const auto* object = document.if_object();
    if (!object) {
        throw Runtime::JsonException("The texts of culture '" + cultureName +
                                     "' are not a JSON object");
    }
    // Collected apart from the catalog, so a value that is not a string throws before any text of
    // this document is stored.
    Texts texts;
    for (const auto& [key, value] : *object) {
        const auto* text = value.if_string();
        if (!text) {
            throw Runtime::JsonException("The text '" + std::string(key) + "' of culture '" +
                                         cultureName + "' is not a string");
        }
        texts.insert_or_assign(std::string(key), std::string(*text));
    }
    std::lock_guard lock(mutex_);
    Texts& target = resources_[resource][cultureName];
    // Merges into what the culture already has: keys absent from this document keep their earlier
    // text.
    for (auto& [key, text] : texts) target.insert_or_assign(key, std::move(text));
}

std::optional<std::string> StringResourceCatalog::Find(std::type_index resource,
                                                       const CultureInfo& culture,
                                                       std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto cultures = resources_.find(resource);
    if (cultures == resources_.end()) return std::nullopt;
    // Parent cultures by name ("zh-Hant-TW", "zh-Hant", "zh", ""), without building each one.
    std::string_view name = culture.Name();
    while (true) {
        auto texts = cultures->second.find(name);
        if (texts != cultures->second.end()) {
            auto text = texts->second.find(key);
            // The text is copied out while the lock is held, so a later Add cannot change what the
            // caller received.
            if (text != texts->second.end()) return text->second;
        }
        // Tested after the search, so the neutral texts get their turn before the walk ends.
        if (name.empty()) return std::nullopt;
        auto dash = name.rfind('-');
        name = dash == std::string_view::npos ? std::string_view() : name.substr(0, dash);
    }
}

}  // namespace Velmora::Components
