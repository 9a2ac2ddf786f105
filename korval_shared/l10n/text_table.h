#pragma once
// The one way user texts are kept, in the application and in the shared code. Each
// area has a table of rows X(name, English, Arabic); a text class declares every row
// as a getter with KORVAL_DECLARE_TEXT, and its English (SEn) and Arabic (SAr) classes
// return the row's literal with KORVAL_ENGLISH_TEXT and KORVAL_ARABIC_TEXT. A text that
// takes values carries %1, %2 … for QString::arg.
#include <QString>

#define KORVAL_DECLARE_TEXT(name, en, ar) virtual QString name() const = 0;
#define KORVAL_ENGLISH_TEXT(name, en, ar) \
    QString name() const override { return QStringLiteral(en); }
#define KORVAL_ARABIC_TEXT(name, en, ar) \
    QString name() const override { return QStringLiteral(ar); }
