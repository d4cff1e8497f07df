#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "runtime/tasks/Event.h"

U_NAMESPACE_BEGIN
class Locale;
U_NAMESPACE_END

namespace Velmora::Components {

// A culture: its BCP 47 name ("en-US", "fr", "ar") and the ICU locale that formats numbers and
// dates, maps letter case and compares text for it. The invariant culture has the empty name.
//
// The process has one current culture (formatting) and one current UI culture (text resources),
// both shared by every thread. Changed() is raised after either is set, on the setting thread.
class CultureInfo {
public:
    // Throws CultureNotFoundException for a name that is not a well-formed tag of a language
    // ICU knows. Names are kept in canonical form ("en-us" becomes "en-US").
    explicit CultureInfo(std::string_view name);

    static const CultureInfo& Invariant();

    static CultureInfo CurrentCulture();
    static CultureInfo CurrentUICulture();
    static void SetCurrentCulture(const CultureInfo& culture);
    static void SetCurrentUICulture(const CultureInfo& culture);
    static Runtime::Event<>& Changed();

    const std::string& Name() const;
    bool IsInvariant() const { return Name().empty(); }
    bool IsRightToLeft() const;
    // "fr" for "fr-CA", the invariant culture for "fr" and for the invariant culture itself.
    CultureInfo Parent() const;
    // The language's own name for itself ("français"), empty for the invariant culture.
    std::string NativeName() const;
    std::string EnglishName() const;

    const icu::Locale& Locale() const;

    friend bool operator==(const CultureInfo& left, const CultureInfo& right) {
        return left.Name() == right.Name();
    }

private:
    struct Data;
    explicit CultureInfo(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    static CultureInfo FromPlatformDefault();

    std::shared_ptr<const Data> data_;
};

}  // namespace Velmora::Components
