/*
 * Holds the view's language for the whole program and picks which of two names to show. The three
 * name rules differ in how they treat the language and an empty English name.
 */
#include "korval_shared/l10n/active_language.h"

#include <atomic>

namespace korval {

namespace {
// Atomic, so one thread may read the language while another sets it.
std::atomic<UiLanguage> g_language{UiLanguage::NoView};
}

UiLanguage ActiveLanguage::current() { return g_language.load(); }
void ActiveLanguage::set(UiLanguage language) { g_language.store(language); }

std::optional<QString> ActiveLanguage::code()
{
    switch (current()) {
    case UiLanguage::Arabic: return QStringLiteral("ar");
    case UiLanguage::English: return QStringLiteral("en");
    default: return std::nullopt;
    }
}

QString displayNameOf(const QString& name, const std::optional<QString>& nameEn)
{
    return displayNameOf(name, nameEn, ActiveLanguage::current());
}

// A view without localisation gets the English name here, but the plain name from
// unitDisplayNameOf.
QString displayNameOf(const QString& name, const std::optional<QString>& nameEn, UiLanguage language)
{
    if (language == UiLanguage::NoView || language == UiLanguage::Arabic) return name;
    return (nameEn && !nameEn->isEmpty()) ? *nameEn : name;
}

QString unitDisplayNameOf(const QString& name, const std::optional<QString>& nameEn)
{
    return (ActiveLanguage::current() == UiLanguage::English && nameEn && !nameEn->isEmpty()) ? *nameEn : name;
}

// Ignores the language; a name of blanks only counts as missing.
QString feeDisplayNameOf(const QString& name, const std::optional<QString>& nameEn)
{
    return (nameEn && !nameEn->trimmed().isEmpty()) ? *nameEn : name;
}

}  // namespace korval
