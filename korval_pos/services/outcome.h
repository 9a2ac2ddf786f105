#pragma once
// What a write gives back: the stored record, or why it was refused. A refusal names
// its reason by a code with the values the reason's text needs; the screens word it
// (korval_pos/l10n/refusal_text.h), the services never do.
#include <QString>
#include <QStringList>

#include <cassert>
#include <optional>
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
    // restaurant tables
    TableHasOpenOrder,
    // checkout; args: none unless said
    CheckoutRunning,
    CheckoutNotRunning,
    NoActiveTab,
    CartEmpty,
    CartTotalNotPositive,
    DelayedWithoutCustomer,
    CashBelowTotal,
    // args: the payment kind as given
    UnknownPaymentKind,
    // a failure that stopped the checkout before the sale was stored; args: the detail, for the log
    CheckoutFailed,
};

struct Refusal {
    RefusalCode code;
    QStringList args{};

    bool operator==(const Refusal&) const = default;
};

using Refusals = std::vector<Refusal>;

template <typename T>
class Outcome {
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

    // For callers that only ask whether a record came back.
    operator std::optional<T>() const&
    {
        if (has_value()) return value();
        return std::nullopt;
    }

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
