/*
 * Gives the correction dialogs one set of rules and small widgets, so that permission, refusals,
 * numbers and quantity limits behave alike in each. The checks come first and answer in text ready
 * to show. The field helpers then build a number field capped at what a line has left, and move
 * that cap when the remainder changes.
 */
#include "korval_pos/widgets/sales/return_correction_support.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/sales_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QLabel>
#include <QLocale>

#include <algorithm>

namespace korval::correction {

bool mayCorrect(const AppProvider& app) { return app.hasAnyRole({QString::fromLatin1(kRole)}); }

Refusal missingRoleRefusal() { return Refusal{RefusalCode::MissingRole, {QString::fromLatin1(kRole)}}; }

// The first obstacle found is the one reported, starting with the role. An empty answer also means
// a user is signed in, which the return dialog relies on when it dereferences app.user().
std::optional<QString> whyNotNow(const AppProvider& app, bool loaded)
{
    const SalesTexts& s = SalesTexts::of();
    const KitTexts& kit = KitTexts::of(s);
    if (!mayCorrect(app)) return refusalText(missingRoleRefusal());
    if (!app.user()) return s.returnUserNotFound();
    if (!loaded) return kit.listLoadFailed();
    return std::nullopt;
}

// The id is required because the return dialog dereferences it when saving.
bool isCorrectable(const Sell& sale)
{
    return sale.id && sale.status != QLatin1String("open") && sale.type != QLatin1String("Return") &&
           sale.type != QLatin1String("CreditNote") && sale.type != QLatin1String("DebitNote");
}

QString refusedText(const QString& failure, const Refusals& refusals)
{
    QStringList reasons;
    for (const Refusal& r : refusals) reasons << refusalText(r);
    if (reasons.isEmpty() || failure.isEmpty()) return reasons.isEmpty() ? failure : reasons.join(QStringLiteral(", "));
    return failure + QStringLiteral(": ") + reasons.join(QStringLiteral(", "));
}

// 3 prints as "3" and gains ".0"; 2.5 stays as it is, and an exponent form such as 1e+20 is left
// alone because a suffix would spoil it.
QString quantityText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

QString money(double value) { return DoubleActions::formatCurrency(value) + QLatin1Char(' ') + KitTexts::of().currencySign(); }

void openAsking(ModalHost& modals, DialogCard* dialog, std::function<void(bool changed)> done)
{
    modals.open(dialog, [done = std::move(done)](const QVariant& result) {
        if (done) done(result.toBool());
    });
}

namespace {

NumberRule upTo(double maximum)
{
    NumberRule rule = NumberRule::quantity(3);
    rule.maximum = std::max(0.0, maximum);
    return rule;
}

}  // namespace

NumberField* quantityField(QWidget* parent, double maximum)
{
    auto* field = new NumberField(upTo(maximum), parent);
    field->setAlignment(Qt::AlignCenter);
    field->setPlaceholderText(QStringLiteral("0"));
    return field;
}

// The comparison uses the same clamp as upTo(), so a negative remainder matches a stored 0 and the
// rule is not set again on each refresh.
void limitQuantity(NumberField* field, double maximum)
{
    if (field->rule().maximum != std::max(0.0, maximum)) field->setRule(upTo(maximum));
}

QLabel* faultLine(QWidget* parent, NumberField* field)
{
    QLabel* line = makeFieldError(parent);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(theme::css(theme::kError)));
    showNumberFaults(field, line);
    return line;
}

QLabel* styledLabel(QWidget* parent, const QString& style, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(style);
    label->setWordWrap(true);
    return label;
}

// The rule selects by object name so that the background does not spread to the child labels. Code
// that restyles the box has to keep using that name.
QWidget* tintedBox(QWidget* parent, const QString& background)
{
    auto* box = new QWidget(parent);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setObjectName(QStringLiteral("correctionBox"));
    box->setStyleSheet(QStringLiteral("#correctionBox { background: %1; border-radius: 10px; }").arg(background));
    return box;
}

}  // namespace korval::correction
