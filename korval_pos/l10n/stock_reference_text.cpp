#include "korval_pos/l10n/stock_reference_text.h"

#include "korval_shared/l10n/bidi_isolate.h"

namespace korval {

namespace {

// The words the data layer writes, as it writes them; a longer word before the shorter
// one it starts with.
struct Stored {
    const char* english;
    QString (S::*shown)() const;
    bool takesValue;
};

const Stored kStored[] = {
    {"Opening stock", &S::stockRefOpening, false},
    {"Stock adjustment", &S::stockRefAdjustment, false},
    {"Items returned by customer", &S::stockRefReturnedByCustomer, false},
    {"Purchase Return ", &S::stockRefPurchaseReturnFormat, true},
    {"Purchase from ", &S::stockRefPurchaseFromFormat, true},
    {"Purchase ", &S::stockRefPurchaseFormat, true},
    {"Sale to ", &S::stockRefSaleToFormat, true},
    {"Sale ", &S::stockRefSaleFormat, true},
    {"Return ", &S::stockRefReturnFormat, true},
};

}  // namespace

QString storedReferenceText(const QString& stored, const S& texts)
{
    if (texts.isEnglish()) return stored;
    const bool rtl = !texts.isEnglish();
    for (const Stored& word : kStored) {
        const QString english = QString::fromLatin1(word.english);
        if (!word.takesValue) {
            if (stored == english) return (texts.*word.shown)();
            continue;
        }
        if (!stored.startsWith(english) || stored.size() == english.size()) continue;
        QString value = stored.mid(english.size());
        // "Sale to Walk-in customer (Piece)": the walk-in customer is the system's word too.
        const QString walkIn = QStringLiteral("Walk-in customer");
        if (word.shown == &S::stockRefSaleToFormat && value.startsWith(walkIn))
            return (texts.*word.shown)().arg(texts.stockRefWalkIn() + isolated(value.mid(walkIn.size()), rtl));
        return (texts.*word.shown)().arg(isolated(value, rtl));
    }
    return stored;
}

}  // namespace korval
