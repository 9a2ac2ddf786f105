#pragma once
// The one way user texts are kept, in the application and in the shared code. Each
// area has a table of rows X(name, English, Arabic); a text class declares every row
// as a getter with KORVAL_DECLARE_TEXT, and its English and Arabic classes
// return the row's literal with KORVAL_ENGLISH_TEXT and KORVAL_ARABIC_TEXT. A text that
// takes values carries %1, %2 … for QString::arg.
#include <QString>

#define KORVAL_DECLARE_TEXT(name, en, ar) virtual QString name() const = 0;
#define KORVAL_ENGLISH_TEXT(name, en, ar) \
    QString name() const override { return QStringLiteral(en); }
#define KORVAL_ARABIC_TEXT(name, en, ar) \
    QString name() const override { return QStringLiteral(ar); }

// An area's texts are a class deriving the application's CommonTexts: it declares its
// rows and, with KORVAL_TEXT_ACCESS, the ways to reach them. Its .cpp defines the English
// and Arabic classes with KORVAL_TEXT_CLASSES(Area, KORVAL_COMMON_TEXTS, <area rows>), so
// only the area's own code is rebuilt when one of its rows changes.
#define KORVAL_TEXT_ACCESS(Area) \
    /* The active language's texts: Arabic while the view is Arabic, English otherwise. */ \
    static const Area& of(); \
    /* This area's texts in the language of texts already in hand. */ \
    static const Area& of(const CommonTexts& sameLanguage); \
    static const Area& english(); \
    static const Area& arabic();

// Needs korval_shared/l10n/active_language.h.
#define KORVAL_TEXT_CLASSES(Area, COMMON_ROWS, ROWS) \
    namespace { \
    class Area##English final : public Area { \
    public: \
        QString localeName() const override { return QStringLiteral("en"); } \
        COMMON_ROWS(KORVAL_ENGLISH_TEXT) \
        ROWS(KORVAL_ENGLISH_TEXT) \
    }; \
    class Area##Arabic final : public Area { \
    public: \
        QString localeName() const override { return QStringLiteral("ar"); } \
        COMMON_ROWS(KORVAL_ARABIC_TEXT) \
        ROWS(KORVAL_ARABIC_TEXT) \
    }; \
    } \
    const Area& Area::english() \
    { \
        static const Area##English texts; \
        return texts; \
    } \
    const Area& Area::arabic() \
    { \
        static const Area##Arabic texts; \
        return texts; \
    } \
    const Area& Area::of() { return ActiveLanguage::current() == UiLanguage::Arabic ? arabic() : english(); } \
    const Area& Area::of(const CommonTexts& sameLanguage) { return sameLanguage.isEnglish() ? english() : arabic(); }

// An area without rows of its own beyond the common ones.
#define KORVAL_NO_TEXTS(X)
