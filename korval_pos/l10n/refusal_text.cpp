/*
 * Turns a refusal, a reason code with a list of string arguments, into the sentence and the titled
 * card a screen shows. refusalCard() picks the title and takes the body from refusalText(), which
 * picks a row by code and, where the row has markers, mostly hands it to filled(). Value rules
 * pass through valueRuleText() first, because their first argument is a field key and not a word.
 * The arguments are read by position, so whoever builds a refusal must keep the order that the
 * rows in refusal_texts.h state. The functions change none of their input; the only lasting state
 * is two constant tables built on first use.
 */
#include "korval_pos/l10n/refusal_text.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/role_names.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/l10n/users_texts.h"
#include "korval_shared/l10n/shared_strings.h"

#include <QHash>
#include <QRegularExpression>

namespace korval {

namespace {

// A value isolated in Arabic text. A signed number is isolated left to right and led by
// a left-to-right mark: its sign has no direction of its own, and a renderer that lets
// the Arabic around it decide draws it after the digits ("1.00-").
QString isolatedValue(const QString& value, bool rightToLeft)
{
    // Asks for a sign, then a digit, then only digits, points and commas: "-1.00" and "+1,250"
    // match, while "1.00", a lone "-" and "-5 kg" do not and go to isolated(). U+2212 is the
    // typographic minus sign, accepted beside the ASCII hyphen. Being static, the pattern is
    // compiled once and not for each value.
    static const QRegularExpression signedNumber(QStringLiteral("^[-+\\x{2212}]\\d[\\d.,]*$"));
    // For "-1.00" the result is U+2066 (left-to-right isolate), U+200E (left-to-right mark), the
    // value, then U+2069, which closes the isolate. The closing character must stay, or the
    // isolate would run on into the Arabic that follows. The inner parentheses join the mark to
    // the string first, so that both outer joins have a string on one side.
    if (rightToLeft && signedNumber.match(value).hasMatch())
        return QChar(0x2066) + (QChar(0x200E) + value) + QChar(0x2069);
    // Unsigned numbers, names and the other values take the shared isolation, which is told the
    // direction and so is called for English too.
    return isolated(value, rightToLeft);
}

// The format with the refusal's values filled in, each isolated in Arabic text. One
// pass: a value holding "%2" (a name typed so) stays as it is. A marker without a
// value stays too.
QString filled(const QString& format, const Refusal& refusal, const RefusalTexts& texts)
{
    QString out;
    // Only a starting size: the string still grows when the values are longer than their markers.
    out.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        // n is the digit after a percent sign, or -1 when there is no percent sign, no character
        // after it or no digit. The bounds test stands first so that a format ending in "%" is not
        // read past its end. One digit is read, so "%12" means the first value followed by a "2",
        // and nine values are the most a format can name.
        const qsizetype n = i + 1 < format.size() && format[i] == QLatin1Char('%') ? format[i + 1].digitValue() : -1;
        // Markers count from 1 and args from 0. With two args, "%2" takes args[1], while "%0" and
        // "%3" fail the test and are copied as text.
        if (n >= 1 && n <= refusal.args.size()) {
            out += isolatedValue(refusal.args[n - 1], !texts.isEnglish());
            // Skips the marker's digit; the loop's own step then passes on from it. Without this,
            // "%1" would give the value followed by a stray "1".
            ++i;
        } else {
            // Copies one character only, so the next one is still looked at: in "%%1" the first
            // percent sign is kept and the "%1" after it is filled.
            out += format[i];
        }
    }
    return out;
}

// The word for a field the value rules name; a key without one is shown as it is.
QString fieldName(const QString& key, const RefusalTexts& s)
{
    using Text = QString (RefusalTexts::*)() const;
    // Maps keys to member functions and not to words, so the one table, built on the first call,
    // serves both languages: the word is fetched from s at call time. Keys match exactly,
    // including case. A new field needs its row in refusal_texts.h and its entry here; with no
    // entry the user sees the raw key.
    static const QHash<QString, Text> names{
        {QStringLiteral("cash"), &RefusalTexts::fieldCash},
        {QStringLiteral("ePayment"), &RefusalTexts::fieldEPayment},
        {QStringLiteral("tax"), &RefusalTexts::fieldTax},
        {QStringLiteral("discount"), &RefusalTexts::fieldDiscount},
        {QStringLiteral("total"), &RefusalTexts::fieldTotal},
        {QStringLiteral("paid"), &RefusalTexts::fieldPaid},
        {QStringLiteral("quantity"), &RefusalTexts::fieldQuantity},
        {QStringLiteral("price"), &RefusalTexts::fieldPrice},
        {QStringLiteral("taxPercent"), &RefusalTexts::fieldTaxPercent},
        {QStringLiteral("feeAmount"), &RefusalTexts::fieldFeeAmount},
        {QStringLiteral("feeTax"), &RefusalTexts::fieldFeeTax},
        {QStringLiteral("amount"), &RefusalTexts::fieldAmount},
        {QStringLiteral("debit"), &RefusalTexts::fieldDebit},
        {QStringLiteral("credit"), &RefusalTexts::fieldCredit},
        {QStringLiteral("conversionFactor"), &RefusalTexts::fieldConversionFactor},
        {QStringLiteral("name"), &RefusalTexts::fieldName},
        {QStringLiteral("englishName"), &RefusalTexts::fieldEnglishName},
        {QStringLiteral("minSellPrice"), &RefusalTexts::fieldMinSellPrice},
        {QStringLiteral("purchasePrice"), &RefusalTexts::fieldPurchasePrice},
        {QStringLiteral("stock"), &RefusalTexts::fieldStock},
        {QStringLiteral("openedStock"), &RefusalTexts::fieldOpenedStock},
        {QStringLiteral("percent"), &RefusalTexts::fieldPercent},
        {QStringLiteral("fixedAmount"), &RefusalTexts::fieldFixedAmount},
        {QStringLiteral("creditLimit"), &RefusalTexts::fieldCreditLimit},
        {QStringLiteral("balance"), &RefusalTexts::fieldBalance},
        {QStringLiteral("globalDiscountPercent"), &RefusalTexts::fieldGlobalDiscountPercent},
        {QStringLiteral("laborRate"), &RefusalTexts::fieldLaborRate},
        {QStringLiteral("machineRate"), &RefusalTexts::fieldMachineRate},
        {QStringLiteral("orderNoCounter"), &RefusalTexts::fieldOrderNoCounter},
        {QStringLiteral("quickAmount"), &RefusalTexts::fieldQuickAmount},
    };
    // constFind() leaves the table as it is when the key is absent, so an unknown key adds
    // nothing.
    const auto it = names.constFind(key);
    // *it is the pointer to member, called on s: "taxPercent" gives "Tax percent" in English. The
    // outer parentheses are needed because a call binds tighter than ".*".
    return it == names.constEnd() ? key : (s.*(*it))();
}

// A value rule's sentence: the field worded (with its document line, when one is
// named), then the value as given.
QString valueRuleText(const QString& format, const Refusal& refusal, const RefusalTexts& s)
{
    // A copy, since the caller's refusal is const and must keep its key: the same refusal can be
    // worded again in another language.
    Refusal worded = refusal;
    // With no args there is no key to word; filled() then leaves the format's markers standing.
    if (!worded.args.isEmpty()) {
        QString field = fieldName(worded.args[0], s);
        // The args are the field key, the value as given and, optionally, the document line's
        // name. With {"price", "-5", "Rice"} the field becomes "Price of Rice", and the English
        // amount sentence starts "Price of Rice must be an amount from 0" and ends "not -5." A
        // missing or empty third arg leaves "Price" alone. The two-value arg() fills both markers
        // in one pass, so a line name holding "%1" is not filled again.
        if (worded.args.size() > 2 && !worded.args[2].isEmpty())
            field = s.fieldOfLineFormat().arg(field, isolated(worded.args[2], !s.isEnglish()));
        // The wording takes the key's place, so it fills the format's %1 and the value in args[1]
        // keeps its place as %2.
        worded.args[0] = field;
    }
    // The whole field wording is isolated here as one value, around the line name isolated above.
    return filled(format, worded, s);
}

// The sentence, then one bullet per bill line (args from the fourth on, four a line).
QString productionCostZeroText(const Refusal& refusal, const RefusalTexts& s)
{
    // This first sentence has no markers, so the args before the fourth are not read here.
    QString out = s.productionCostZero();
    // The test wants a whole group of four. With 11 args the groups start at 3 and 7 and give two
    // bullets; with 10 the second group is one short and is left out. Fewer than seven args give
    // the sentence alone.
    for (qsizetype i = 3; i + 3 < refusal.args.size(); i += 4) {
        // A small refusal of its own, so that %1 to %4 count from the start of the group: with
        // "Flour", "2", "0", "0" at args 3 to 6, the English bullet reads "Flour: qty 2 × price 0
        // = 0".
        const Refusal line{refusal.code, refusal.args.mid(i, 4)};
        out += QLatin1Char('\n') + filled(s.productionCostLineFormat(), line, s);
    }
    return out;
}

}  // namespace

// Gives the sentence without a title. Callers that leave the texts out get RefusalTexts::of()
// through the header's default, looked up at that call. A code whose row has no markers ignores
// its args, so a caller may still send details meant only for the log.
QString refusalText(const Refusal& refusal, const RefusalTexts& s)
{
    // A few refusals say what the screens of their area say.
    const UsersTexts& users = UsersTexts::of(s);
    // Asked for with s and not with the active language, so that a caller who passes other texts
    // does not get two languages in one message.
    const CatalogueTexts& catalogue = CatalogueTexts::of(s);
    const SellTexts& sell = SellTexts::of(s);
    switch (refusal.code) {
    case RefusalCode::MissingRole:
        // The argument is a role to translate and not a name to show, so it is worded before it
        // goes into the sentence. value(0) gives an empty string when the refusal has no args,
        // where args[0] would be out of range.
        return s.missingRoleFormat().arg(roles::translate(refusal.args.value(0), users));
    case RefusalCode::SaleWithoutLines:
        return s.saleWithoutLines();
    case RefusalCode::SaleTotalNegative:
        return s.saleTotalNegative();
    case RefusalCode::PaymentNegative:
        return s.paymentNegative();
    case RefusalCode::SaleDiscountMismatch:
        return s.saleDiscountMismatch();
    case RefusalCode::SaleTotalMismatch:
        return s.saleTotalMismatch();
    case RefusalCode::LineQuantityNotPositive:
        return filled(s.lineQuantityFormat(), refusal, s);
    case RefusalCode::LinePriceNotPositive:
        return filled(s.linePriceFormat(), refusal, s);
    case RefusalCode::CreditLimitExceeded:
        // The args must come as customer, balance, limit and sale total: the sentence labels them
        // by position only, so swapping the balance and the limit would still read well and be
        // wrong.
        return filled(s.creditLimitFormat(), refusal, s);
    case RefusalCode::InsufficientStock:
        // A marker may stand more than once. With {"Rice", "2", "5", "kg"}, %4 is used twice,
        // giving "Available: 2 kg" and "Required: 5 kg".
        return filled(s.insufficientStockFormat(), refusal, s);
    case RefusalCode::AccountMissing:
        return filled(s.accountMissingFormat(), refusal, s);
    case RefusalCode::DocumentNotPosted:
        return s.documentNotPosted();  // the detail is for the log
    case RefusalCode::ReturnPeriodExpired:
        return filled(s.returnPeriodExpiredFormat(), refusal, s);
    case RefusalCode::ReturnOfReturn:
        return s.returnOfReturn();
    case RefusalCode::SaleReturnWithoutLines:
        return s.saleReturnWithoutLines();
    case RefusalCode::SaleFullyReturned:
        return s.saleFullyReturned();
    case RefusalCode::LineNotInSale:
        return filled(s.lineNotInSaleFormat(), refusal, s);
    case RefusalCode::LineFullyReturned:
        return filled(s.lineFullyReturnedFormat(), refusal, s);
    case RefusalCode::ReturnQuantityAboveRemaining:
        // The second arg is the quantity left to return, shown in brackets. If it were not sent,
        // the text would end in a bare "(%2)".
        return filled(s.returnQuantityAboveRemainingFormat(), refusal, s);
    case RefusalCode::CorrectionQuantityNotPositive:
        return filled(s.correctionQuantityFormat(), refusal, s);
    case RefusalCode::NoteQuantityAboveHeld:
        return filled(s.noteQuantityAboveHeldFormat(), refusal, s);
    case RefusalCode::ReturnAboveSaleTotal:
        return s.returnAboveSaleTotal();
    case RefusalCode::CreditNoteNotAllowed:
        return s.creditNoteNotAllowed();
    case RefusalCode::CreditNoteWithoutLines:
        return s.creditNoteWithoutLines();
    case RefusalCode::CreditAboveSaleTotal:
        return s.creditAboveSaleTotal();
    case RefusalCode::PriceAdjustmentNotPositive:
        return filled(s.priceAdjustmentFormat(), refusal, s);
    case RefusalCode::DebitNoteOfReturn:
        return s.debitNoteOfReturn();
    case RefusalCode::DebitNoteWithoutLines:
        return s.debitNoteWithoutLines();
    case RefusalCode::PurchaseWithoutLines:
        return s.purchaseWithoutLines();
    case RefusalCode::PurchaseTotalNegative:
        return s.purchaseTotalNegative();
    case RefusalCode::UnitFactorUnusable:
        return filled(s.unitFactorUnusableFormat(), refusal, s);
    case RefusalCode::SupplierAccountMissing:
        return filled(s.supplierAccountMissingFormat(), refusal, s);
    case RefusalCode::PurchaseReturnWithoutLines:
        return s.purchaseReturnWithoutLines();
    case RefusalCode::LineNotInPurchase:
        return filled(s.lineNotInPurchaseFormat(), refusal, s);
    case RefusalCode::ReturnQuantityAboveOriginal:
        return filled(s.returnQuantityAboveOriginalFormat(), refusal, s);
    case RefusalCode::ReturnQuantityNotPositive:
        return filled(s.returnQuantityNotPositiveFormat(), refusal, s);
    case RefusalCode::ReturnsAbovePurchaseTotal:
        return s.returnsAbovePurchaseTotal();
    case RefusalCode::PeriodAlreadyClosed:
        return s.periodAlreadyClosed();
    case RefusalCode::PeriodEndsBeforeStart:
        return s.periodEndsBeforeStart();
    case RefusalCode::PeriodNotEnded:
        return s.periodNotEnded();
    case RefusalCode::PeriodWithoutTransactions:
        return s.periodWithoutTransactions();
    case RefusalCode::NoCurrentPeriod:
        return s.noCurrentPeriod();
    case RefusalCode::AccountHasBalance:
        return filled(s.accountHasBalanceFormat(), refusal, s);
    case RefusalCode::AccountHasChildren:
        return filled(s.accountHasChildrenFormat(), refusal, s);
    case RefusalCode::AccountInUse:
        return filled(s.accountInUseFormat(), refusal, s);
    case RefusalCode::AccountNumberTaken:
        return filled(s.accountNumberTakenFormat(), refusal, s);
    case RefusalCode::CategoryInUse:
        // The format belongs to the catalogue texts, while s goes along only to tell filled()
        // which language it is writing in.
        return filled(catalogue.categoryInUseFormat(), refusal, s);
    case RefusalCode::UsernameTaken:
        return users.usernameExists();
    case RefusalCode::RoleNotGrantable:
        // Worded like MissingRole: the role is translated first and an absent arg counts as empty.
        return s.roleNotGrantableFormat().arg(roles::translate(refusal.args.value(0), users));
    case RefusalCode::UserNotManageable:
        return filled(s.userNotManageableFormat(), refusal, s);
    case RefusalCode::OwnAccountNotDeletable:
        return users.cannotDeleteOwnAccount();
    case RefusalCode::AdministratorNotDeletable:
        return filled(s.administratorNotDeletableFormat(), refusal, s);
    case RefusalCode::RecordMissing:
        return s.recordMissing();
    case RefusalCode::StockMovementInvalid:
        return s.stockMovementInvalid();  // the problems are for the log
    case RefusalCode::ItemUnitGivenForItem:
        return s.itemUnitGivenForItem();
    case RefusalCode::ItemNameTaken:
        return s.itemNameExists();
    case RefusalCode::ItemInDocuments:
        return filled(s.itemInDocumentsFormat(), refusal, s);
    case RefusalCode::ItemUnitInDocuments:
        return filled(s.itemUnitInDocumentsFormat(), refusal, s);
    case RefusalCode::SerialNumberTaken:
        // The row ends in a colon and a space and has no marker, so the number is joined on after
        // it. The space at the end of the row must stay, or the two would run together.
        return s.serialNumberExists() + isolated(refusal.args.value(0), !s.isEnglish());
    case RefusalCode::CategoryNameTaken:
        return s.categoryNameTaken();
    case RefusalCode::UnitNameTaken:
        return s.unitNameTaken();
    case RefusalCode::UnitEnglishNameTaken:
        return s.unitEnglishNameTaken();
    case RefusalCode::TableHasOpenOrder:
        return s.tableHasOpenOrder();
    case RefusalCode::OpenOrderWithoutTable:
        return s.openOrderWithoutTable();
    case RefusalCode::NotAnOpenOrder:
        return s.notAnOpenOrder();
    case RefusalCode::ShiftAlreadyOpen:
        return filled(s.shiftAlreadyOpenFormat(), refusal, s);
    case RefusalCode::ShiftInvalid:
        return s.shiftInvalid();
    case RefusalCode::DeviceAlreadyPaired:
        return s.deviceAlreadyPaired();
    case RefusalCode::TerminalTokenTaken:
        return s.terminalTokenTaken();
    case RefusalCode::FeeInvalid:
        return s.feeInvalid();  // the field is for the log
    case RefusalCode::PrinterMissing:
        // The name is optional here. The empty list is tested before args[0] is read, and an empty
        // name also takes the sentence without one, which would otherwise show a gap.
        return refusal.args.isEmpty() || refusal.args[0].isEmpty() ? s.printerMissing()
                                                                   : filled(s.printerMissingFormat(), refusal, s);
    case RefusalCode::CheckoutRunning:
        return s.checkoutRunning();
    case RefusalCode::CheckoutNotRunning:
        return s.checkoutNotRunning();
    case RefusalCode::NoActiveTab:
        return s.checkoutNoActiveTab();
    case RefusalCode::CartEmpty:
        // The shared strings are picked by hand to match s. The parentheses keep the choice of
        // language together, so that the text is then read from whichever side was chosen; the
        // next case does the same.
        return (s.isEnglish() ? shared::S::english() : shared::S::arabic()).noItemsInCart();
    case RefusalCode::CartTotalNotPositive:
        return (s.isEnglish() ? shared::S::english() : shared::S::arabic()).totalPriceMustBeGreaterThanZero();
    case RefusalCode::SupplierRequired:
        return s.buySupplierRequired();
    case RefusalCode::DiscountAboveNet:
        return s.buyDiscountOverNet();
    case RefusalCode::CartLineQuantityNotPositive:
        // The arg is the line's place in the cart, counted from 1, and not the item's name as in
        // LineQuantityNotPositive: "3" gives "Item 3: Quantity must be greater than zero".
        return filled(s.buyLineQuantityFormat(), refusal, s);
    case RefusalCode::LinePriceNegative:
        // LinePriceNegative also names the line by its place, while LinePriceNotPositive above
        // names it by its item; the two codes are not interchangeable.
        return filled(s.buyLinePriceFormat(), refusal, s);
    case RefusalCode::DelayedWithoutCustomer:
        return s.checkoutDelayedNeedsCustomer();
    case RefusalCode::CashBelowTotal:
        return sell.payAmountBelowTotal();
    case RefusalCode::UnknownPaymentKind:
        return filled(s.checkoutUnknownKindFormat(), refusal, s);
    case RefusalCode::CheckoutFailed:
        return s.checkoutFailed();  // the detail is for the log
    case RefusalCode::AmountOutOfRange:
        // From here down to NameTooLong the first arg is a field key, so these cases must go
        // through valueRuleText(); filled() alone would show a key such as "taxPercent" to the
        // user.
        return valueRuleText(s.amountOutOfRangeFormat(), refusal, s);
    case RefusalCode::BalanceOutOfRange:
        return valueRuleText(s.balanceOutOfRangeFormat(), refusal, s);
    case RefusalCode::QuantityOutOfRange:
        return valueRuleText(s.quantityOutOfRangeFormat(), refusal, s);
    case RefusalCode::FactorOutOfRange:
        return valueRuleText(s.factorOutOfRangeFormat(), refusal, s);
    case RefusalCode::StockOutOfRange:
        return valueRuleText(s.stockOutOfRangeFormat(), refusal, s);
    case RefusalCode::PercentOutOfRange:
        // For example, {"taxPercent", "120"} gives "Tax percent must be a percentage from 0 to
        // 100, not 120."
        return valueRuleText(s.percentOutOfRangeFormat(), refusal, s);
    case RefusalCode::CounterOutOfRange:
        return valueRuleText(s.counterOutOfRangeFormat(), refusal, s);
    case RefusalCode::NameMissing:
        // The format uses only %1, so {"name"} is enough and gives "Name is required." The
        // name-length sentence below does not quote the value either.
        return valueRuleText(s.nameMissingFormat(), refusal, s);
    case RefusalCode::NameTooLong:
        return valueRuleText(s.nameTooLongFormat(), refusal, s);
    case RefusalCode::PrinterAddressNotListed:
        return s.printerAddressNotListed();
    case RefusalCode::ContactHasComma:
        return s.contactHasComma();
    case RefusalCode::ShopRecordMissing:
        return s.shopRecordMissing();
    case RefusalCode::PictureUnreadable:
        return s.pictureUnreadable();
    case RefusalCode::LabelCountOutOfRange:
        return s.labelCountOutOfRange();
    case RefusalCode::SaveFailed:
        return s.saveFailed();  // the detail is for the log
    case RefusalCode::ShopFileReplaced:
        return s.shopFileReplaced();
    case RefusalCode::FileNameInvalid:
        return s.fileNameInvalid();
    case RefusalCode::PluCodeOutOfRange:
        return s.pluCodeOutOfRange();
    case RefusalCode::PluCodeTaken:
        // The code comes first and the item holding it second: {"12", "Rice"} gives "PLU code 12
        // is used by Rice".
        return filled(s.pluCodeTakenFormat(), refusal, s);
    case RefusalCode::NoFreePluCode:
        return s.noFreePluCode();
    case RefusalCode::ScaleLoginHasLineBreak:
        return s.scaleLoginHasLineBreak();
    case RefusalCode::InvalidCredentials:
        return s.invalidCredentials();
    case RefusalCode::TooManyAttempts:
        return s.tooManyAttempts();
    case RefusalCode::LinkAwaitingApproval:
        return s.linkAwaitingApproval();
    case RefusalCode::TooManyPendingLinks:
        return s.tooManyPendingLinks();
    case RefusalCode::UnknownItemOrUnit:
        return s.unknownItemOrUnit();
    case RefusalCode::DiscountNotAllowed:
        return s.discountNotAllowed();
    case RefusalCode::RequestIdRequired:
        return s.requestIdRequired();
    case RefusalCode::ProductionQtyInvalid:
        return s.productionQtyInvalid();
    case RefusalCode::ProductionItemNotFlagged:
        return s.productionItemNotFlagged();
    case RefusalCode::ProductionNoActiveBom:
        return s.productionNoActiveBom();
    case RefusalCode::ProductionMaterialNotFound:
        // Here the arg is the material's item id and not its name, since the item itself was not
        // found.
        return filled(s.productionMaterialNotFoundFormat(), refusal, s);
    case RefusalCode::ProductionUnitFactorCorrupted:
        return filled(s.productionUnitFactorCorruptedFormat(), refusal, s);
    case RefusalCode::ProductionInsufficientStock:
        return filled(s.productionInsufficientStockFormat(), refusal, s);
    case RefusalCode::ProductionItemHasNoUnits:
        return s.productionItemHasNoUnits();
    case RefusalCode::ProductionCostZero:
        // The one code with a list of unfixed length: its args hold a group of four for each bill
        // line, more than a single format could name.
        return productionCostZeroText(refusal, s);
    case RefusalCode::ProductionAccountMissing124:
        // The account number is written into the row itself, here and in the next case, so no args
        // are read. If the account used for posting changes, the sentence has to change with it.
        return s.productionAccountMissing124();
    case RefusalCode::ProductionAccountMissingFG:
        return s.productionAccountMissingFG();
    case RefusalCode::BomAlreadyExists:
        return s.bomAlreadyExists();
    case RefusalCode::CostAccountingDisabled:
        return s.costAccountingDisabled();
    case RefusalCode::AmountNotWholeCents:
        // Another value rule, apart from the group above: its first arg is a field key too.
        return valueRuleText(s.amountNotWholeCentsFormat(), refusal, s);
    case RefusalCode::ItemInBillOfMaterials:
        return filled(s.itemInBillOfMaterialsFormat(), refusal, s);
    case RefusalCode::BomRevisionInvalid:
        return filled(s.bomRevisionInvalidFormat(), refusal, s);
    case RefusalCode::BomMaterialIsProduct:
        return s.bomMaterialIsProduct();
    case RefusalCode::BomMaterialMissing:
        return filled(s.bomMaterialMissingFormat(), refusal, s);
    case RefusalCode::BomUnitNotOfMaterial:
        // The unit comes as its id and the material as its name, in that order.
        return filled(s.bomUnitNotOfMaterialFormat(), refusal, s);
    case RefusalCode::PrinterPaperInvalid:
        return filled(s.printerPaperInvalidFormat(), refusal, s);
    case RefusalCode::ScaleUnitInvalid:
        return filled(s.scaleUnitInvalidFormat(), refusal, s);
    case RefusalCode::LabelSizeOutOfRange:
        return s.labelSizeOutOfRange();
    case RefusalCode::AccountTwiceInEntry:
        return filled(s.accountTwiceInEntryFormat(), refusal, s);
    case RefusalCode::AccountHasPostings:
        return filled(s.accountHasPostingsFormat(), refusal, s);
    case RefusalCode::AccountIsHeading:
        return filled(s.accountIsHeadingFormat(), refusal, s);
    case RefusalCode::AccountUnderItself:
        return filled(s.accountUnderItselfFormat(), refusal, s);
    case RefusalCode::ItemWithoutSaleUnit:
        return s.itemWithoutSaleUnit();
    case RefusalCode::ImportValueUnfit:
        return filled(s.importValueUnfitFormat(), refusal, s);
    case RefusalCode::ImportItemMissing:
        return s.importItemMissing();
    case RefusalCode::FeeAccountIsHeading:
        return filled(s.feeAccountIsHeadingFormat(), refusal, s);
    case RefusalCode::DateInClosedPeriod:
        // The args are the period's name and then the date, although the sentence names the date
        // first: markers go by number and not by their place in the text.
        return filled(s.dateInClosedPeriodFormat(), refusal, s);
    case RefusalCode::DebitNoteOwedByNoCustomer:
        return s.noteOwedByNotCustomer();
    }
    // Reached when no case matches. Since the switch has no default label, a compiler that warns
    // about unhandled enumerators can still report a code without a sentence.
    return s.unknownError();
}

// Chooses only the title; the body is the same refusalText() sentence for all codes, so a new code
// needs its wording there and a case here only if "Not saved" is the wrong title.
MessageData refusalCard(const Refusal& refusal, const RefusalTexts& s)
{
    switch (refusal.code) {
    case RefusalCode::CreditLimitExceeded:
        // The only reason with a title of its own; the body below it gives the figures.
        return {s.creditLimitTitle(), refusalText(refusal, s)};
    // The refusals of a sale or its checkout share the sales title. The cases fall through to one
    // return, so a code joins the group by being listed here.
    case RefusalCode::SaleWithoutLines:
    case RefusalCode::SaleTotalNegative:
    case RefusalCode::PaymentNegative:
    case RefusalCode::SaleDiscountMismatch:
    case RefusalCode::SaleTotalMismatch:
    case RefusalCode::LineQuantityNotPositive:
    case RefusalCode::LinePriceNotPositive:
    case RefusalCode::InsufficientStock:
    case RefusalCode::CheckoutRunning:
    case RefusalCode::CheckoutNotRunning:
    case RefusalCode::NoActiveTab:
    case RefusalCode::CartEmpty:
    case RefusalCode::CartTotalNotPositive:
    case RefusalCode::DelayedWithoutCustomer:
    case RefusalCode::DebitNoteOwedByNoCustomer:
    case RefusalCode::CashBelowTotal:
    case RefusalCode::UnknownPaymentKind:
    case RefusalCode::CheckoutFailed:
        return {s.salesTitle(), refusalText(refusal, s)};
    // Takes in returns, purchases, accounts, production and the rest. A code left out of the lists
    // above ends up here without a compiler warning, unlike in refusalText().
    default:
        return {s.refusedTitle(), refusalText(refusal, s)};
    }
}

}  // namespace korval
