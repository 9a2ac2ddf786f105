#include "korval_pos/l10n/strings.h"

#include "korval_shared/l10n/active_language.h"

namespace korval {

const S& S::english()
{
    static const SEn texts;
    return texts;
}

const S& S::arabic()
{
    static const SAr texts;
    return texts;
}

const S& S::of() { return ActiveLanguage::current() == UiLanguage::Arabic ? arabic() : english(); }

QString SEn::copiedToClipboard(const QString& label) const { return label + QStringLiteral(" copied to clipboard"); }
QString SAr::copiedToClipboard(const QString& label) const
{
    return QStringLiteral("تم نسخ ") + label + QStringLiteral(" إلى الحافظة");
}

QString SEn::tryAgainIn(int seconds) const
{
    return QStringLiteral("Too many failed attempts. Try again in %1 s").arg(seconds);
}
QString SAr::tryAgainIn(int seconds) const
{
    return QStringLiteral("محاولات فاشلة كثيرة. حاول مرة أخرى بعد %1 ثانية").arg(seconds);
}

}  // namespace korval
