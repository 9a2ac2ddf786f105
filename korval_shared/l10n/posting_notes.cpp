#include "korval_shared/l10n/posting_notes.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/l10n/shared_strings.h"

#include <QRegularExpression>

#include <algorithm>

namespace korval {

namespace {

using shared::S;

bool holdsRightToLeft(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; });
}

// A value inside the printed note (a number, a name): its own direction, isolated when
// the note around it runs the other way.
QString value(const QString& text, bool arabic) { return isolated(text, arabic || holdsRightToLeft(text)); }

// A whole note the program writes; empty when `note` is none of them.
QString known(const QString& note, const S& to)
{
    const S& en = S::english();
    using Text = QString (S::*)() const;
    static const Text whole[] = {&S::postingCash,          &S::postingEPayment,        &S::postingReceivable,
                                 &S::postingReceivableRaise, &S::postingReceivableReduction, &S::postingCartDiscount,
                                 &S::postingItemsRevenue,  &S::postingItemsVat,        &S::postingAdditionalRevenue,
                                 &S::postingSalesReturns,  &S::postingSalesReturnsVat, &S::postingCashRefund,
                                 &S::postingDelayedPayment, &S::postingCashPortion,    &S::postingEPaymentPortion};
    for (const Text t : whole)
        if (note == (en.*t)()) return (to.*t)();
    return {};
}

}  // namespace

QString printedPostingNote(const QString& stored, bool arabic)
{
    const QString note = stored.trimmed();
    if (note.isEmpty()) return note;
    const S& to = arabic ? S::arabic() : S::english();
    if (const QString w = known(note, to); !w.isEmpty()) return w;

    // A document's note: its kind and number.
    static const QRegularExpression document(QStringLiteral("^(Sale|Return|Credit Note|Debit Note) (\\S+)$"));
    if (const QRegularExpressionMatch m = document.match(note); m.hasMatch()) {
        const QString kind = m.captured(1);
        const QString format = kind == QLatin1String("Sale")     ? to.postingSaleFormat()
                               : kind == QLatin1String("Return") ? to.postingReturnFormat()
                               : kind == QLatin1String("Credit Note") ? to.postingCreditNoteFormat()
                                                                      : to.postingDebitNoteFormat();
        return format.arg(value(m.captured(2), arabic));
    }
    // A purchase's voucher: "Purchase 0007 - Cash", "Purchase Return 0008 - Cash".
    static const QRegularExpression purchase(QStringLiteral("^Purchase (Return )?(\\S+)(?: - (.+))?$"));
    if (const QRegularExpressionMatch m = purchase.match(note); m.hasMatch()) {
        const QString format = m.hasCaptured(1) ? to.postingPurchaseReturnFormat() : to.postingPurchaseFormat();
        QString out = format.arg(value(m.captured(2), arabic));
        if (m.hasCaptured(3)) {
            const QString how = known(m.captured(3), to);
            out += QStringLiteral(" - ") + (how.isEmpty() ? value(m.captured(3), arabic) : how);
        }
        return out;
    }
    // A production run: "Produce 12.0 × Bread (unit cost 1.25)".
    static const QRegularExpression produce(QStringLiteral("^Produce (\\S+) × (.+?)(?: \\(unit cost (\\S+)\\))?$"));
    if (const QRegularExpressionMatch m = produce.match(note); m.hasMatch()) {
        QString out = to.postingProduceFormat().arg(value(m.captured(1), arabic), value(m.captured(2), arabic));
        if (m.hasCaptured(3)) out += QLatin1Char(' ') + to.postingUnitCostFormat().arg(value(m.captured(3), arabic));
        return out;
    }
    // A fee's tax: "<fee> VAT".
    static const QRegularExpression feeVat(QStringLiteral("^(.+) VAT$"));
    if (const QRegularExpressionMatch m = feeVat.match(note); m.hasMatch()) {
        // The program's own names ("Additional revenue") print in the page's language.
        const QString name = known(m.captured(1), to);
        return to.postingFeeVatFormat().arg(name.isEmpty() ? value(m.captured(1), arabic) : name);
    }
    // A text in the page's own direction is printed as written.
    if (holdsRightToLeft(note) == arabic) return note;
    return isolated(note, true);
}

}  // namespace korval
