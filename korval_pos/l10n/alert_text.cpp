/*
 * Builds the title and body of an alert from the shell texts. alertCard() and alertListing()
 * choose the item's name, then words() picks the language, isolates the values and fills the
 * sentence for the alert's type. Only a low-stock card uses the name in one language; the other
 * cases show both names.
 */
#include "korval_pos/l10n/alert_text.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_shared/utils/extensions.h"

namespace korval {

namespace {

// Without an English name, or with an empty one, the item's name stands alone, with no trailing "
// / ".
QString bothNames(const AlertEntry& alert)
{
    return alert.itemNameEn && !alert.itemNameEn->isEmpty() ? alert.itemName + QStringLiteral(" / ") + *alert.itemNameEn
                                                            : alert.itemName;
}

// A language that is neither Arabic nor English takes its words from the English table. Only low
// stock has a short form, so expiry alerts then use the full English sentence.
MessageData words(const AlertEntry& alert, UiLanguage language, const QString& itemName)
{
    const bool arabic = language == UiLanguage::Arabic;
    const bool full = arabic || language == UiLanguage::English;
    const ShellTexts& s = arabic ? ShellTexts::arabic() : ShellTexts::english();
    const auto value = [arabic](const QString& text) { return isolated(text, arabic); };
    const QString name = value(itemName);
    // One pass of arg: a name holding "%2" stays as it is.
    if (alert.type == AlertType::lowStock) {
        const QString quantity = value(fixedDecimals(alert.quantity, 2));
        const QString threshold = value(QString::number(alert.threshold));
        if (!full) return {s.alertLowStockTitleShort(), s.alertLowStockShortFormat().arg(name, quantity, threshold)};
        return {s.alertLowStockTitle(), s.alertLowStockFormat().arg(name, quantity, threshold)};
    }
    // The day phrase is built first and goes into the sentence as one value: 1 gives "1 day", 3
    // gives "3 days", and 0 also takes the plural form.
    const QString days =
        alert.dayCount == 1 ? s.alertOneDay() : s.alertDaysFormat().arg(value(QString::number(alert.dayCount)));
    const QString date = value(alert.expiryDate.toString(QStringLiteral("yyyy-MM-dd")));
    if (alert.type == AlertType::expired) return {s.alertExpiredTitle(), s.alertExpiredFormat().arg(name, days, date)};
    return {s.alertExpiringTitle(), s.alertExpiringFormat().arg(name, days, date)};
}

}  // namespace

MessageData alertCard(const AlertEntry& alert, UiLanguage language)
{
    if (alert.type != AlertType::lowStock) return words(alert, language, bothNames(alert));
    return words(alert, language, displayNameOf(alert.itemName, alert.itemNameEn, language));
}

MessageData alertListing(const AlertEntry& alert, UiLanguage language) { return words(alert, language, bothNames(alert)); }

}  // namespace korval
