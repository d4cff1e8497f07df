/*
 * Represents a culture by a canonical language tag and the ICU locale built from it, held together
 * in constant data that instances can share. The empty name stands for the invariant culture,
 * which uses ICU's root locale and ends each chain of parents. The process has two current
 * cultures, one for formatting and one for the user interface, both kept under one mutex and
 * filled from the platform's default on first use. Setting either raises the same Changed event.
 */
#include "components/localization/CultureInfo.h"

#include <mutex>
#include <optional>

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include "components/localization/CultureNotFoundException.h"

namespace Velmora::Components {

struct CultureInfo::Data {
    std::string Name;
    icu::Locale Locale;
};

namespace {

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The language, script and region of a locale as a BCP 47 tag, without variants or keywords.
std::string BaseTag(const icu::Locale& locale) {
    std::string tag = locale.getLanguage();
    // ICU gives an empty string for a part the locale lacks, so "de" stays "de", while a locale
    // with all three gives a tag like "zh-Hant-TW".
    if (*locale.getScript()) tag.append("-").append(locale.getScript());
    if (*locale.getCountry()) tag.append("-").append(locale.getCountry());
    return tag;
}

// A tag can be well formed and still name no language ICU has data for, so parsing alone is not
// enough. Available names use underscores: "en_US" is cut to "en" and compared whole.
bool IsKnownLanguage(std::string_view language) {
    for (int32_t i = 0, count = uloc_countAvailable(); i < count; ++i) {
        const char* available = uloc_getAvailable(i);
        std::string_view name(available);
        std::string_view availableLanguage = name.substr(0, name.find('_'));
        if (availableLanguage == language) return true;
    }
    return false;
}

struct CurrentCultures {
    std::mutex Mutex;
    std::optional<CultureInfo> Culture;
    std::optional<CultureInfo> UICulture;
};

CurrentCultures& Current() {
    static CurrentCultures current;
    return current;
}

}  // namespace

CultureInfo::CultureInfo(std::string_view name) {
    if (name.empty()) {
        // Shares the invariant's data. Invariant() builds its object with the other constructor,
        // so this does not call itself.
        data_ = Invariant().data_;
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale =
        icu::Locale::forLanguageTag(icu::StringPiece(name.data(), name.size()), status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0' ||
        !IsKnownLanguage(locale.getLanguage())) {
        throw CultureNotFoundException(std::string(name));
    }
    // Variants and extensions do not name another culture here: "en-US-u-va-posix" is en-US.
    std::string canonical = BaseTag(locale);
    // The locale is built again from the shortened tag, so that extensions of the given name do
    // not affect formatting and the name and locale agree.
    data_ = std::make_shared<const Data>(
        Data{canonical, icu::Locale::forLanguageTag(canonical, status)});
    if (U_FAILURE(status)) throw CultureNotFoundException(std::string(name));
}

const CultureInfo& CultureInfo::Invariant() {
    static const CultureInfo invariant(
        std::make_shared<const Data>(Data{"", icu::Locale::getRoot()}));
    return invariant;
}

CultureInfo CultureInfo::FromPlatformDefault() {
    // A default locale without language, script or region gives an empty tag, which the
    // constructor takes as the invariant culture.
    std::string tag = BaseTag(icu::Locale::getDefault());
    try {
        return CultureInfo(tag);
    } catch (const CultureNotFoundException&) {
        return Invariant();
    }
}

CultureInfo CultureInfo::CurrentCulture() {
    auto& current = Current();
    std::lock_guard lock(current.Mutex);
    if (!current.Culture) current.Culture = FromPlatformDefault();
    // Returns a copy made under the lock; a reference could be read while another thread sets a
    // new culture.
    return *current.Culture;
}

CultureInfo CultureInfo::CurrentUICulture() {
    auto& current = Current();
    std::lock_guard lock(current.Mutex);
    if (!current.UICulture) current.UICulture = FromPlatformDefault();
    return *current.UICulture;
}

void CultureInfo::SetCurrentCulture(const CultureInfo& culture) {
    {
        auto& current = Current();
        std::lock_guard lock(current.Mutex);
        current.Culture = culture;
    }
    // Raised after unlocking, so that a handler can read the current culture without deadlocking.
    // It is raised even when the same culture is set again.
    Changed().Raise();
}

void CultureInfo::SetCurrentUICulture(const CultureInfo& culture) {
    {
        auto& current = Current();
        std::lock_guard lock(current.Mutex);
        current.UICulture = culture;
    }
    Changed().Raise();
}

Runtime::Event<>& CultureInfo::Changed() {
    static Runtime::Event<> changed;
    return changed;
}

const std::string& CultureInfo::Name() const {
    return data_->Name;
}

bool CultureInfo::IsRightToLeft() const {
    return !IsInvariant() && data_->Locale.isRightToLeft();
}

CultureInfo CultureInfo::Parent() const {
    // Cuts one part at a time: "zh-Hant-TW", "zh-Hant", "zh", then the invariant culture. The
    // invariant's own name has no dash, so it is its own parent, and a loop over parents has to
    // stop there.
    auto dash = Name().rfind('-');
    if (dash == std::string::npos) return Invariant();
    return CultureInfo(std::string_view(Name()).substr(0, dash));
}

std::string CultureInfo::NativeName() const {
    if (IsInvariant()) return {};
    icu::UnicodeString name;
    // The locale is asked for its name in its own language, so de-DE gives "Deutsch (Deutschland)"
    // where EnglishName gives "German (Germany)".
    data_->Locale.getDisplayName(data_->Locale, name);
    return ToUtf8(name);
}

std::string CultureInfo::EnglishName() const {
    if (IsInvariant()) return "Invariant Language";
    icu::UnicodeString name;
    data_->Locale.getDisplayName(icu::Locale::getEnglish(), name);
    return ToUtf8(name);
}

const icu::Locale& CultureInfo::Locale() const {
    return data_->Locale;
}

}  // namespace Velmora::Components
