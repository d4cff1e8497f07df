#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "components/localization/CultureInfo.h"

namespace Velmora::Components {

// The UI texts of the application: per resource type (a marker class such as SharedResource)
// and per culture, a JSON object of key → text, usually compiled into the binary with
// velmora_embed_files. The culture "" holds the neutral texts used when no culture has a key.
class StringResourceCatalog {
public:
    // Adds the texts of one culture; a key added again replaces the earlier text. Throws
    // Runtime::JsonException when the JSON is not an object of texts, CultureNotFoundException
    // for an unknown culture name.
    template <class TResource>
    void Add(std::string_view culture, std::string_view json) {
        Add(typeid(TResource), culture, json);
    }
    void Add(std::type_index resource, std::string_view culture, std::string_view json);

    // The text of `key` for `culture`, else for its parent cultures ("pt-BR", then "pt"), else
    // the neutral text; nothing when none has it.
    std::optional<std::string> Find(std::type_index resource, const CultureInfo& culture,
                                    std::string_view key) const;

private:
    using Texts = std::map<std::string, std::string, std::less<>>;
    using ByCulture = std::map<std::string, Texts, std::less<>>;

    mutable std::mutex mutex_;
    std::map<std::type_index, ByCulture> resources_;
};

}  // namespace Velmora::Components
