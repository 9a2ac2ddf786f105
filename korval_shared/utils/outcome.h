#pragma once
// What a write gives back: the stored record, or why it was refused. A refusal names
// its reason by a code with the values the reason's text needs; the screens word it
// (korval_pos/l10n/refusal_text.h), the services never do.
#include <QString>
#include <QStringList>

#include <cassert>
#include <utility>
#include <variant>
#include <vector>

namespace korval {

enum class RefusalCode {
    // the acting user lacks a role; args: the role key
    MissingRole,
    // sales; args for lines: the line's display name
    SaleWithoutLines,
    SaleTotalNegative,
    PaymentNegative,
    SaleDiscountMismatch,
    SaleTotalMismatch,
    LineQuantityNotPositive,
    LinePriceNotPositive,
    // args: customer name, balance, credit limit, sale total
    CreditLimitExceeded,
    // args: item name, available, required, unit name
    InsufficientStock,
    // args: the account number
    AccountMissing,
    // a document the store could not post whole; args: the detail, for the log
    DocumentNotPosted,
    // returns of sales and purchases; args: the days allowed
    ReturnPeriodExpired,
    ReturnOfReturn,
    // sale returns and notes; args for lines: the line's name
    SaleReturnWithoutLines,
    SaleFullyReturned,
    LineNotInSale,
    LineFullyReturned,
    // args: the line's name, the quantity left to return
    ReturnQuantityAboveRemaining,
    CorrectionQuantityNotPositive,
    // a note's line above what the customer still holds; args: the line's name, the quantity held
    NoteQuantityAboveHeld,
    ReturnAboveSaleTotal,
    CreditNoteNotAllowed,
    CreditNoteWithoutLines,
    CreditAboveSaleTotal,
    PriceAdjustmentNotPositive,
    DebitNoteOfReturn,
    DebitNoteWithoutLines,
    // purchases and their returns; args for lines: the line's name
    PurchaseWithoutLines,
    PurchaseTotalNegative,
    // args: the line's name, the unit's name
    UnitFactorUnusable,
    // args: the supplier's name
    SupplierAccountMissing,
    PurchaseReturnWithoutLines,
    LineNotInPurchase,
    ReturnQuantityAboveOriginal,
    ReturnQuantityNotPositive,
    ReturnsAbovePurchaseTotal,
    // financial periods
    PeriodAlreadyClosed,
    PeriodEndsBeforeStart,
    // the period's end has not come yet
    PeriodNotEnded,
    // no voucher falls inside the period
    PeriodWithoutTransactions,
    // the automatic close found no open period covering today
    NoCurrentPeriod,
    // accounts; args: the account's name
    AccountHasBalance,
    AccountHasChildren,
    // documents, vouchers or journal lines name it; args: the account's name
    AccountInUse,
    // args: the account number
    AccountNumberTaken,
    // items belong to it; args: how many
    CategoryInUse,
    // users; args: the user name
    UsernameTaken,
    // args: the role key
    RoleNotGrantable,
    // args: the user's name
    UserNotManageable,
    OwnAccountNotDeletable,
    AdministratorNotDeletable,
    // the record to change or delete no longer exists
    RecordMissing,
    // items; args: the name, or the barcode
    ItemNameTaken,
    SerialNumberTaken,
    // sale or purchase lines or stock movements name it; args: the item's or unit's name
    ItemInDocuments,
    ItemUnitInDocuments,
    // catalogue names; args: none
    CategoryNameTaken,
    UnitNameTaken,
    UnitEnglishNameTaken,
    // stock movements; args: every problem, for the log
    StockMovementInvalid,
    // stock moves by item: args: the item-unit id given in its place
    ItemUnitGivenForItem,
    // restaurant tables and their open orders
    TableHasOpenOrder,
    OpenOrderWithoutTable,
    // the sale given is stored but is no open order
    NotAnOpenOrder,
    // shifts; args: the shift owner's name
    ShiftAlreadyOpen,
    // a shift whose times or owner cannot be stored
    ShiftInvalid,
    // devices and terminals
    DeviceAlreadyPaired,
    TerminalTokenTaken,
    // fee definitions; args: the field at fault, for the log
    FeeInvalid,
    // printers; args: the printer's name when one was named
    PrinterMissing,
    // checkout; args: none unless said
    CheckoutRunning,
    CheckoutNotRunning,
    NoActiveTab,
    CartEmpty,
    CartTotalNotPositive,
    // the purchase cart; args for lines: the line's number from the top, counting from 1
    SupplierRequired,
    DiscountAboveNet,
    CartLineQuantityNotPositive,
    LinePriceNegative,
    DelayedWithoutCustomer,
    CashBelowTotal,
    // args: the payment kind as given
    UnknownPaymentKind,
    // a failure that stopped the checkout before the sale was stored; args: the detail, for the log
    CheckoutFailed,
    // a number or name a write may not store (services/helpers/value_rules.h); args: the
    // field's key, the value as given and, for a document line, the line's name
    AmountOutOfRange,
    BalanceOutOfRange,
    QuantityOutOfRange,
    StockOutOfRange,
    PercentOutOfRange,
    CounterOutOfRange,
    NameMissing,
    NameTooLong,
    // printers and the shop record
    PrinterAddressNotListed,
    ContactHasComma,
    ShopRecordMissing,
    PictureUnreadable,
    LabelCountOutOfRange,
    // a write the store could not make; args: the detail, for the log
    SaveFailed,
    // catalogue exchange
    FileNameInvalid,
    // scales; args for PluCodeTaken: the code, the item's name
    PluCodeOutOfRange,
    PluCodeTaken,
    NoFreePluCode,
    ScaleLoginHasLineBreak,
    // peers on the shop's network
    InvalidCredentials,
    TooManyAttempts,
    LinkAwaitingApproval,
    TooManyPendingLinks,
    UnknownItemOrUnit,
    DiscountNotAllowed,
    RequestIdRequired,
    // production runs: args none unless said
    ProductionQtyInvalid,
    ProductionItemNotFlagged,
    ProductionNoActiveBom,
    // args: the material's item id
    ProductionMaterialNotFound,
    // args: the unit's name, its factor as stored
    ProductionUnitFactorCorrupted,
    // args: the material's name, available and required in primary units (2 decimals)
    ProductionInsufficientStock,
    ProductionItemHasNoUnits,
    // args: labour, machine and overhead per unit, then four per bill line: name,
    // quantity, unit price, line cost (2 decimals)
    ProductionCostZero,
    ProductionAccountMissing124,
    ProductionAccountMissingFG,
    // bills of materials: the item already has an active one
    BomAlreadyExists,
    // the manufacturing accounts are seeded only while cost accounting is on
    CostAccountingDisabled,
    // a voucher's amount below 0.01 or with a fraction of a cent; args: the field's key, the value
    AmountNotWholeCents,
    // a bill of materials names the item as its product or material; args: the item's name
    ItemInBillOfMaterials,
    // bills of materials; args for the revision: the revision as given
    BomRevisionInvalid,
    BomMaterialIsProduct,
    // args: the material's item id
    BomMaterialMissing,
    // args: the unit's id, the material's name
    BomUnitNotOfMaterial,
    // printers; args: the paper type as given
    PrinterPaperInvalid,
    // args: the scale unit as given
    ScaleUnitInvalid,
    // barcode labels; args: width and height in centimetres as given
    LabelSizeOutOfRange,
    // a compound entry names one account on two lines; args: the account's name
    AccountTwiceInEntry,
    // a leaf account with postings cannot become a group; args: the account's name
    AccountHasPostings,
    // a heading takes sub-accounts, never postings of its own; args: the account's name
    AccountIsHeading,
    // an account placed under itself or under one of its own sub-accounts; args: its name
    AccountUnderItself,
    // catalogue import rows: no sale unit of the item could be taken
    ItemWithoutSaleUnit,
    // a member's value that does not fit the local column; args: the member's name
    ImportValueUnfit,
    // a separate sale unit whose item is not imported
    ImportItemMissing,
    // a unit's factor below the smallest step the item form takes (0.001) or above
    // 1,000,000; args as the value rules'
    FactorOutOfRange,
    // a fee whose account is a heading; args: the fee's name, the account's name
    FeeAccountIsHeading,
    // a document dated inside a closed (or locked) financial period; args: the period's
    // name, the date (yyyy-MM-dd)
    DateInClosedPeriod,
    // a debit note's raise named as owed by an account that is no customer's own (a
    // heading, the till, an account gone); args: none
    DebitNoteOwedByNoCustomer,
    // the shop file was removed or replaced while the application ran: nothing was saved
    ShopFileReplaced,
};

struct Refusal {
    RefusalCode code;
    QStringList args{};

    bool operator==(const Refusal&) const = default;
};

using Refusals = std::vector<Refusal>;

// A refusal must be looked at: dropping one would let a screen report success.
template <typename T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : m_state(std::move(value)) {}
    Outcome(Refusal refusal) : m_state(Refusals{std::move(refusal)}) {}
    // At least one reason.
    Outcome(Refusals refusals) : m_state(std::move(refusals)) { assert(!std::get<Refusals>(m_state).empty()); }

    bool has_value() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<T>(m_state); }
    const T& value() const& { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Every reason, in the order the checks found them; empty for a value.
    const Refusals& refusals() const
    {
        static const Refusals none;
        return has_value() ? none : std::get<Refusals>(m_state);
    }
    // The first reason; only for a refusal.
    const Refusal& refusal() const { return std::get<Refusals>(m_state).front(); }

private:
    std::variant<T, Refusals> m_state;
};

// A refusal for a write that gives back nothing beyond "done".
struct Done {};

}  // namespace korval
