#pragma once

#include <span>
#include <string_view>

#include "components/localization/FormatArgument.h"
#include "components/localization/LocalizedString.h"

namespace Velmora::Components {

// Looks UI texts up by key in the current UI culture. IStringLocalizer<TResource> reads the
// texts of the resource marker type TResource; IStringLocalizer<> is the untyped interface.
//
//     Inject<IStringLocalizer<SharedResource>> Loc{this};
//     b.Text(Loc["Login.Title"]);                  // the text, or "Login.Title" when missing
//     b.Text(Loc("Chat.Welcome", firstName));      // "{0}" replaced by the first argument
template <class TResource = void>
class IStringLocalizer;

template <>
class IStringLocalizer<void> {
public:
    virtual ~IStringLocalizer() = default;

    // The text of `name`; when no culture has it, `name` itself with ResourceNotFound() set.
    virtual LocalizedString operator[](std::string_view name) const = 0;
    // The text of `name` used as a composite format (see CompositeFormat) for `arguments`.
    virtual LocalizedString Format(std::string_view name,
                                   std::span<const FormatArgument> arguments) const = 0;

    template <class... Arguments>
    LocalizedString operator()(std::string_view name, const Arguments&... arguments) const {
        if constexpr (sizeof...(Arguments) == 0) {
            return Format(name, {});
        } else {
            const FormatArgument list[] = {FormatArgument(arguments)...};
            return Format(name, list);
        }
    }
};

template <class TResource>
class IStringLocalizer : public IStringLocalizer<void> {};

}  // namespace Velmora::Components
