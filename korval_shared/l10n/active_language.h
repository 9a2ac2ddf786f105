#pragma once
// The language of the view the application shows. Before the first view exists
// there is no view; a view may also carry no localisation.
#include <QString>

#include <optional>

namespace korval {

enum class UiLanguage { NoView, NoLocalisation, Arabic, English };

class ActiveLanguage {
public:
    static UiLanguage current();
    static void set(UiLanguage language);
    static bool hasView() { return current() != UiLanguage::NoView; }
    // "ar", "en", or nullopt when there is no view or no localisation.
    static std::optional<QString> code();
    static bool isEnglish() { return current() == UiLanguage::English; }
};

// Bilingual names. Items, categories and sale/purchase lines: the Arabic name before
// any view; else the English one when the language is not Arabic and it is not empty.
QString displayNameOf(const QString& name, const std::optional<QString>& nameEn);
// The same for a text worded in a given language rather than the view's.
QString displayNameOf(const QString& name, const std::optional<QString>& nameEn, UiLanguage language);
// Item units: the English name only when the language is exactly English.
QString unitDisplayNameOf(const QString& name, const std::optional<QString>& nameEn);
// Fee definitions: the English name whenever it is not blank.
QString feeDisplayNameOf(const QString& name, const std::optional<QString>& nameEn);

}  // namespace korval
