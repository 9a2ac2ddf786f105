#include "korval_pos/l10n/stock_reference_text.h"

#include "korval_shared/l10n/bidi_isolate.h"

namespace korval {

namespace {

// The words the data layer writes, as it writes them; a longer word before the shorter
// one it starts with.
struct Stored {
    const char* english;
    QString (CatalogueTexts::*shown)() const;
    bool takesValue;
};

const Stored kStored[] = {
    {"Opening stock", &CatalogueTexts::stockRefOpening, false},
    {"Stock adjustment", &CatalogueTexts::stockRefAdjustment, false},
    {"Items returned by customer", &CatalogueTexts::stockRefReturnedByCustomer, false},
    {"Purchase Return ", &CatalogueTexts::stockRefPurchaseReturnFormat, true},
    {"Purchase from ", &CatalogueTexts::stockRefPurchaseFromFormat, true},
    {"Purchase ", &CatalogueTexts::stockRefPurchaseFormat, true},
    {"Sale to ", &CatalogueTexts::stockRefSaleToFormat, true},
    {"Sale ", &CatalogueTexts::stockRefSaleFormat, true},
    {"Return ", &CatalogueTexts::stockRefReturnFormat, true},
};

}  // namespace

QString storedReferenceText(const QString& stored, const CatalogueTexts& texts)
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
        if (word.shown == &CatalogueTexts::stockRefSaleToFormat && value.startsWith(walkIn))
            return (texts.*word.shown)().arg(texts.stockRefWalkIn() + isolated(value.mid(walkIn.size()), rtl));
        return (texts.*word.shown)().arg(isolated(value, rtl));
    }
    return stored;
}

}  // namespace korval
