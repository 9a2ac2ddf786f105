/*
 * Splits the money of each sale document into cash, e-payment and on-account parts and adds them
 * up per user and for the whole shift. moneyRoute decides which way a document's money went, and
 * moneyRows turns that into signed amounts. There are two ways in: generateData adds single
 * documents and rounds as it goes, while generateFromGroups adds groups already summed in cents
 * and applies the same routes. Both reset the object first, so a second run does not add to the
 * first.
 */
#include "korval_shared/utils/session_utils.h"

#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/trade_figures.h"

#include <algorithm>

namespace korval {

// Inside this class the bare name isRefund finds this member, so the shared rule is reached
// through lowersFigures.
bool SessionUtils::isRefund(const QString& type) { return lowersFigures(type); }

SessionUtils::MoneyRoute SessionUtils::moneyRoute(const QString& type, const std::optional<QString>& sourceType)
{
    // A refund goes back the way the sale was paid: in cash unless it was owed.
    if (lowersFigures(type) && sourceType)
        if (const std::optional<PaymentKind> paid = PaymentKind::fromStored(*sourceType))
            return paid->paysNow() ? MoneyRoute::AllCash : MoneyRoute::AllOnAccount;
    // Documents that are not refunds end here, as do refunds whose sale type is absent or not
    // recognised by fromStored.
    return MoneyRoute::ByPayments;
}

SessionUtils::MoneyRows SessionUtils::moneyRows(const Sell& document, const std::optional<QString>& sourceType)
{
    const QString& type = document.type;
    const double total = signedFigure(type, document.total);
    switch (moneyRoute(type, sourceType)) {
    case MoneyRoute::AllCash:
        if (documentTypeOf(type) == DocumentType::Return) {
            // What a return did not pay out of the till came off debit notes owed.
            const double cash = signedFigure(type, document.cash);
            // A return of 100 with 60 in cash gives cash -60 and on account -40, whichever sign
            // the amounts were stored with.
            return {cash, 0, roundMoney(total - cash)};
        }
        // Other refunds leave the cash whole; their stored cash part is not looked at.
        return {total, 0, 0};
    case MoneyRoute::AllOnAccount:
        return {0, 0, total};
    case MoneyRoute::ByPayments:
        break;
    }
    const double cash = signedFigure(type, document.cash);
    const double ePayment = signedFigure(type, document.ePayment);
    // The account takes the remainder, so the three parts add up to the total: 100 with 30 in cash
    // and 20 by e-payment leaves 50.
    return {cash, ePayment, roundMoney(total - cash - ePayment)};
}

void SessionUtils::generateData(const std::vector<Sell>& sales, const QHash<QString, QString>& sourceTypes)
{
    *this = SessionUtils();
    for (const Sell& sale : sales) {
        // A return is stored with negative amounts and a credit note with positive ones;
        // either way the refunded amount comes off the user's takings and the shift's.
        const auto signedAmount = [&sale](double v) { return signedFigure(sale.type, v); };

        auto it = std::find_if(userRows.begin(), userRows.end(), [&](const SessionData& r) { return r.user == sale.user; });
        if (it == userRows.end()) {
            userRows.push_back({sale.user, sale.userName, 0, 0, 0});
            // push_back may move the rows in memory, which makes the old iterator invalid, so it
            // is taken again.
            it = userRows.end() - 1;
        }
        std::optional<QString> sourceType;
        // Stays empty when the document names no sale or the map lacks it; moneyRoute then goes by
        // the document's own payments.
        if (sale.invoiceId && sourceTypes.contains(*sale.invoiceId)) sourceType = sourceTypes.value(*sale.invoiceId);
        const MoneyRows rows = moneyRows(sale, sourceType);
        it->cash = roundMoney(it->cash + rows.cash);
        it->tax = roundMoney(it->tax + signedAmount(sale.tax));
        it->ePayment = roundMoney(it->ePayment + rows.ePayment);

        cash = roundMoney(cash + rows.cash);
        ePayment = roundMoney(ePayment + rows.ePayment);
        delayed = roundMoney(delayed + rows.onAccount);
        tax = roundMoney(tax + signedAmount(sale.tax));
        // Rebuilt from the three rounded parts instead of summed from sale.total, so the parts add
        // up to it.
        total = roundMoney(cash + ePayment + delayed);
        paid += signedAmount(sale.paid.value_or(0));
        if (isRefund(sale.type)) {
            returnsTotal += sale.total;
            ++returnsCount;
        }
    }
}

void SessionUtils::generateFromGroups(const std::vector<ShiftDocuments>& groups)
{
    *this = SessionUtils();
    struct Cents {
        long long cash = 0, ePayment = 0, onAccount = 0, tax = 0, paid = 0, returnsTotal = 0;
    };
    Cents shift;
    // Runs parallel to userRows: the same index means the same user, so both must grow together.
    std::vector<Cents> users;
    for (const ShiftDocuments& group : groups) {
        auto it = std::find_if(userRows.begin(), userRows.end(), [&](const SessionData& r) { return r.user == group.user; });
        if (it == userRows.end()) {
            userRows.push_back({group.user, group.userName, 0, 0, 0});
            users.emplace_back();
            it = userRows.end() - 1;
        }
        Cents& user = users[std::size_t(it - userRows.begin())];
        long long cash = 0, ePayment = 0, onAccount = 0;
        switch (moneyRoute(group.type, group.sourceType)) {
        case MoneyRoute::AllCash:
            // Group amounts arrive already signed, so signedFigure must not be applied again here.
            cash = documentTypeOf(group.type) == DocumentType::Return ? group.cash : group.total;
            onAccount = group.total - cash;
            break;
        case MoneyRoute::AllOnAccount:
            onAccount = group.total;
            break;
        case MoneyRoute::ByPayments:
            cash = group.cash;
            ePayment = group.ePayment;
            onAccount = group.total - group.cash - group.ePayment;
            break;
        }
        user.cash += cash;
        user.ePayment += ePayment;
        user.tax += group.tax;
        shift.cash += cash;
        shift.ePayment += ePayment;
        shift.onAccount += onAccount;
        shift.tax += group.tax;
        shift.paid += group.paid;
        if (isRefund(group.type)) {
            shift.returnsTotal += group.storedTotal;
            // A group stands for several documents, so its count is added, not one.
            returnsCount += int(group.count);
        }
    }
    // Cents are divided only after all the adding, so no rounding is needed between steps: 1250
    // becomes 12.5.
    const auto money = [](long long cents) { return double(cents) / 100.0; };
    for (std::size_t i = 0; i < userRows.size(); ++i) {
        userRows[i].cash = money(users[i].cash);
        userRows[i].ePayment = money(users[i].ePayment);
        userRows[i].tax = money(users[i].tax);
    }
    cash = money(shift.cash);
    ePayment = money(shift.ePayment);
    delayed = money(shift.onAccount);
    tax = money(shift.tax);
    total = money(shift.cash + shift.ePayment + shift.onAccount);
    paid = money(shift.paid);
    returnsTotal = money(shift.returnsTotal);
}

}  // namespace korval
