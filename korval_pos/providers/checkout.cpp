/*
 * Carries one payment at a time from request to receipt, with m_running as the shared state that
 * marks the checkout as busy. start() checks the tab, brings it in line with its stored order and
 * records what the cashier is shown; complete() checks all that again, builds and stores the sale,
 * empties the tab and queues the receipt. Every path out of complete() that had a running checkout
 * passes through finish(), which frees the screen. Receipts outlive the checkout that queued them:
 * they wait in m_queued by ticket until the print service reports their end, and the order counter
 * is moved on from there.
 */
#include "korval_pos/providers/checkout.h"

#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/sell_tabs_provider.h"
#include "korval_pos/services/helpers/access/role_check.h"
#include "korval_pos/services/helpers/catalogue/category_helper.h"
#include "korval_pos/services/helpers/sales/sales_helper.h"
#include "korval_pos/services/helpers/value_rules.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/documents/currency_sign.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/models/sell_tab.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/sale_settlement.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace korval {

namespace {

const QString kSell = QStringLiteral("sell");
// Discounts are the sale editors': a cart discount typed without the role is refused.
const QString kDiscountRole = QStringLiteral("sellEdit");

// Totals compared as the cashier is shown them, to the cent.
long long checkoutCents(double value) { return std::llround(roundMoney(value) * 100); }

}  // namespace

Outcome<PaymentKind> paymentKindNamed(const QString& name)
{
    if (const std::optional<PaymentKind> kind = PaymentKind::fromStored(name)) return *kind;
    return Refusal{RefusalCode::UnknownPaymentKind, {name}};
}

PrintSetup shopPrintSetup(const AppProvider& app, const std::vector<PosPrinter>& printers)
{
    // categoryNames starts empty; Checkout::printSetup fills it when receipts carry order numbers.
    return PrintSetup{.printers = printers,
                      .shop = app.device(),
                      .font = pdf::bundledFont(pdf::BundledFont::Regular),
                      .currency = kCurrencySign,
                      .logo = app.logo(),
                      .categoryNames = {}};
}

Checkout::Checkout(AppProvider& app, SellTabsProvider& tabs, const Stores& stores, PrintService& printing,
                   QObject* parent)
    : QObject(parent), m_app(app), m_tabs(tabs), m_stores(stores), m_printing(printing)
{
    connect(&m_printing, &PrintService::finished, this, &Checkout::jobEnded);
}

Checkout::~Checkout()
{
    // A receipt still printing when the screen closes has its order number on paper
    // already: the next screen must not hand it out again.
    const bool numberInFlight = m_lastOrderNo && std::any_of(m_queued.begin(), m_queued.end(), [](const auto& queued) {
                                    // Only saved receipts take an order number, so a queued
                                    // unsaved one does not count here.
                                    return queued.second.saved;
                                });
    // Receipts that have ended went through printed(), which moves the counter itself when the job
    // hands back options.
    if (!numberInFlight) return;
    // Nothing may leave a destructor: a store already failing is logged and left.
    try {
        if (m_app.invoiceOptions().orderNoEnabled)
            keepOrderCounter(*m_lastOrderNo >= ValueRules::kMaxCounter ? 1 : *m_lastOrderNo + 1);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sell] Order number not kept: ") + QString::fromUtf8(e.what()));
    }
}

std::optional<Refusal> Checkout::refusalWhileRunning() const
{
    if (!m_running) return std::nullopt;
    return Refusal{RefusalCode::CheckoutRunning};
}

QString Checkout::tabId() const { return m_running ? m_running->tabId : QString(); }

PaymentKind Checkout::kind() const { return m_running ? m_running->kind : PaymentKind(PaymentKind::Cash); }

double Checkout::grandTotal() const
{
    // Looked up by id on each call, since the tab may be closed while the checkout runs.
    const SellTab* tab = m_running ? m_tabs.tabById(m_running->tabId) : nullptr;
    return tab ? m_tabs.totals(*tab).totalDue : 0;
}

std::optional<TransactionResult> Checkout::fastSellResult() const
{
    // Dual is left to the dialog: the answer made here has no cash amount, and buildSale would
    // settle it with 0 in cash.
    if (!m_running || !m_app.invoiceOptions().fastSellMode || m_running->kind == PaymentKind::Dual) return std::nullopt;
    return TransactionResult{.total = grandTotal(), .cash = std::nullopt, .print = true, .save = true};
}

Outcome<Done> Checkout::start(const User& actor, const QString& tabId, PaymentKind kind)
{
    if (m_running) return Refusal{RefusalCode::CheckoutRunning};
    if (auto refused = missingRole(actor, {kSell})) return *refused;
    const SellTab* tab = m_tabs.tabById(tabId);
    if (!tab) return Refusal{RefusalCode::NoActiveTab};
    if (m_tabs.billedElsewhere(*tab)) return billedElsewhere(*tab);

    // Cart problems are collected rather than returned one by one, so the cashier sees all the
    // faulty lines at once.
    Refusals problems;
    if (tab->sellItems().empty()) problems.push_back({RefusalCode::CartEmpty});
    // Written as a negation so that NaN is refused too; the line checks below do the same.
    if (!(tab->totalPrice() > 0)) problems.push_back({RefusalCode::CartTotalNotPositive});
    for (const SellTab::Line& line : tab->sellItems()) {
        if (!(line->qty > 0)) problems.push_back({RefusalCode::LineQuantityNotPositive, {line->displayName()}});
        // A price of 0 passes, as for a free item; only a negative one or NaN is refused.
        if (!(line->price >= 0)) problems.push_back({RefusalCode::LinePriceNotPositive, {line->displayName()}});
    }
    if (!problems.empty()) return problems;
    if (kind == PaymentKind::Delayed && !tab->customer()) return Refusal{RefusalCode::DelayedWithoutCustomer};
    if (givesDiscount(*tab))
        if (auto refused = missingRole(actor, {kDiscountRole})) return *refused;

    // The stored order then holds what the tab holds: a cancelled checkout loses nothing,
    // and a stored sale takes the order away with it.
    m_tabs.flushOpenOrders();
    // The order the tab holds, as stored now: billed elsewhere, or grown by lines the
    // tab did not show, it is not paid from this look at it.
    switch (m_tabs.followHeldOrder(tabId)) {
    case SellTabsProvider::HeldOrder::Billed: return billedElsewhere(*m_tabs.tabById(tabId));
    // No checkout begins on a changed order. The cashier sees the new lines and must start again.
    case SellTabsProvider::HeldOrder::Changed: return billChanged(*m_tabs.tabById(tabId));
    case SellTabsProvider::HeldOrder::Shown: break;
    }
    // Set after the last check, so a refused start leaves nothing running. The total is read after
    // the stored order was followed, and complete() later compares against it.
    m_running = Running{actor, tabId, kind, m_tabs.totals(*tab).totalDue};
    emit runningChanged(true);
    return Done{};
}

bool Checkout::givesDiscount(const SellTab& tab) const
{
    return m_tabs.cartDiscount(tab) > 0 || m_stores.sales.feesNeedEditRight(m_tabs.saleFromTab(tab).fees);
}

void Checkout::cancel() { finish(); }

void Checkout::totalShown(double total)
{
    // Ignored when idle. During a checkout this moves the total that complete() holds the tab to.
    if (m_running) m_running->shownTotal = total;
}

Refusal Checkout::billedElsewhere(const SellTab& tab) const
{
    const std::optional<QString> by = m_tabs.billedBy(tab);
    return by ? Refusal{RefusalCode::NotAnOpenOrder, {*by}} : Refusal{RefusalCode::NotAnOpenOrder};
}

Refusal Checkout::billChanged(const SellTab& tab) const
{
    return Refusal{RefusalCode::SaleTotalMismatch, {fixedDecimals(m_tabs.totals(tab).totalDue, 2)}};
}

void Checkout::finish()
{
    // Makes a second call harmless: cancel() on an idle checkout emits nothing.
    if (!m_running) return;
    // Cleared before the signal, so a slot that asks isRunning() already gets false.
    m_running.reset();
    emit runningChanged(false);
}

Sell Checkout::buildSale(const SellTab& tab, PaymentKind kind, const TransactionResult& result, const User& actor) const
{
    Sell sale = m_tabs.saleFromTab(tab);
    sale.createdAt = DateTime::now();
    sale.lastModified = sale.createdAt;
    sale.invoiceNo = QString();
    // An actor without an id is stored as an empty string.
    sale.user = actor.id.value_or(QString());
    sale.userName = actor.name;
    if (tab.customer()) sale.address = tab.customer()->address;
    // Settled last, on the finished sale; an absent cash amount counts as 0.
    settleSale(sale, kind, result.cash.value_or(0));
    return sale;
}

Outcome<Sell> Checkout::complete(const TransactionResult& result)
{
    if (!m_running) return Refusal{RefusalCode::CheckoutNotRunning};
    // A copy, because finish() clears m_running while the actor, tab id and kind are still needed
    // below.
    const Running run = *m_running;
    const SellTab* tab = m_tabs.tabById(run.tabId);
    if (!tab) {
        finish();
        return Refusal{RefusalCode::NoActiveTab};
    }
    // What is paid is what the cashier was shown: a waiter's line or bill since then
    // refuses the answer, and the tab shows what is stored.
    const SellTabsProvider::HeldOrder held = m_tabs.followHeldOrder(run.tabId);
    // The second test covers a tab that already learned of the bill while the dialog was open,
    // when following the order has nothing new to report.
    if (held == SellTabsProvider::HeldOrder::Billed || m_tabs.billedElsewhere(*tab)) {
        finish();
        return billedElsewhere(*tab);
    }
    // Compared in whole cents: 10.004 against 10.00 is 1000 on both sides and goes on, 10.01
    // against 10.00 is 1001 to 1000 and is refused.
    if (held == SellTabsProvider::HeldOrder::Changed ||
        checkoutCents(m_tabs.totals(*tab).totalDue) != checkoutCents(run.shownTotal)) {
        finish();
        return billChanged(*tab);
    }

    // The discount may have changed since start(), so the role is asked again, of the user who
    // started the checkout.
    if (givesDiscount(*tab)) {
        if (auto refused = missingRole(run.actor, {kDiscountRole})) {
            finish();
            return *refused;
        }
    }
    // Declared outside the try block so that the steps after the commit run beyond its handlers,
    // which would report a stored sale as refused.
    std::optional<Sell> stored;
    try {
        const Sell sale = buildSale(*tab, run.kind, result, run.actor);
        // Half a cent of slack absorbs floating-point error: for a total of 20.00, 19.99 is
        // refused and 19.996 accepted. With no cash amount, as in fast sell, the test is skipped.
        if (run.kind == PaymentKind::Cash && result.cash && *result.cash < sale.total - 0.005) {
            finish();
            return Refusal{RefusalCode::CashBelowTotal};
        }
        if (!result.save) {
            if (result.print) queuePrint(sale, false, run.tabId);
            finish();
            return sale;
        }
        Outcome<Sell> outcome = m_stores.sales.createSale(run.actor, sale, tab->openSaleId());
        if (!outcome) {
            finish();
            return outcome;
        }
        stored = std::move(outcome).value();
    } catch (const ShopFileGone& e) {
        // Caught ahead of the general handler, so that a replaced shop file gets its own refusal
        // instead of CheckoutFailed.
        logLine(QStringLiteral("[sell] Transaction failed: ") + QString::fromUtf8(e.what()));
        finish();
        return Refusal{RefusalCode::ShopFileReplaced};
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sell] Transaction failed: ") + QString::fromUtf8(e.what()));
        finish();
        return Refusal{RefusalCode::CheckoutFailed, {QString::fromUtf8(e.what())}};
    }

    // Stored: from here on nothing may undo or hide the sale, and the tab is emptied
    // whatever fails, so that it cannot be sold twice.
    try {
        // Read before the reset, which unbinds the tab from its table.
        const QString table = m_tabs.heldTableId(*tab);
        // Dropped first, so that a save still waiting cannot write the sold lines back as an open
        // order.
        m_tabs.discardPendingSave(run.tabId);
        m_tabs.resetSoldTab(run.tabId);
        // Another tab holding the same order follows the sale as a peer's: it is emptied.
        if (!table.isEmpty()) m_tabs.followStoredOrder(table);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[sell] Failed to reset tab: ") + QString::fromUtf8(e.what()));
    }
    // Outside the try block above, so the receipt is queued even when emptying the tab failed.
    if (result.print) queuePrint(*stored, true, run.tabId);
    finish();
    return *stored;
}

PrintSetup Checkout::printSetup() const
{
    PrintSetup setup = shopPrintSetup(m_app, m_stores.printers);
    if (m_app.invoiceOptions().orderNoEnabled) {
        for (const Category& category : m_stores.categories.findCategories({}))
            if (category.id) setup.categoryNames.insert(*category.id, category.displayName());
    }
    return setup;
}

InvoiceOptionsDetails Checkout::optionsForNextReceipt()
{
    InvoiceOptionsDetails options = m_app.invoiceOptions();
    if (!options.orderNoEnabled) return options;
    // The stored counter moves only when a print ends. With the counter at 7, the first receipt
    // takes 7; a second queued before that print ends still reads 7, finds it used and takes 8.
    if (m_lastOrderNo && *m_lastOrderNo >= options.orderNoCounter) options.orderNoCounter = *m_lastOrderNo + 1;
    // Noted when the number is handed out, not when it is printed.
    m_lastOrderNo = options.orderNoCounter;
    return options;
}

void Checkout::queuePrint(const Sell& sale, bool saved, const QString& tabId)
{
    CheckoutPrint print{.tabId = tabId, .saleId = saved ? sale.id : std::nullopt, .invoiceNo = sale.invoiceNo, .saved = saved};
    PrintSetup setup;
    InvoiceOptionsDetails options;
    try {
        setup = printSetup();
        // Runs after printSetup(), so a setup that throws uses up no order number.
        options = saved ? optionsForNextReceipt() : m_app.invoiceOptions();
    } catch (const std::exception& e) {
        // Reported through printFinished like a failed job, but at once, before complete()
        // returns; nothing enters m_queued.
        print.failure = PrintFailure{.code = PrintFailure::Code::DocumentNotWritten, .detail = QString::fromUtf8(e.what())};
        printed(print, std::nullopt);
        return;
    }
    const int ticket = saved ? m_printing.printSale(sale, setup, options) : m_printing.printUnsavedSale(sale, setup);
    // jobEnded() finds the receipt by this ticket; an end announced before the entry exists would
    // be passed over.
    m_queued.emplace(ticket, print);
}

void Checkout::jobEnded(const PrintJobResult& result)
{
    const auto queued = m_queued.find(result.ticket);
    // The print queue is shared, so tickets of documents queued elsewhere arrive here too and are
    // ignored.
    if (queued == m_queued.end()) return;
    CheckoutPrint print = queued->second;
    // Removed before the announcement, so pendingPrints() no longer counts this receipt when
    // printFinished is handled.
    m_queued.erase(queued);
    print.printed = result.printed;
    print.failure = result.failure;
    print.documentPath = result.documentPath;
    printed(print, result.nextOptions);
}

void Checkout::printed(const CheckoutPrint& print, const std::optional<InvoiceOptionsDetails>& next)
{
    // The counter is kept before the signal goes out; a job without new options leaves it alone.
    if (next) keepOrderCounter(next->orderNoCounter);
    emit printFinished(print);
}

void Checkout::keepOrderCounter(int next)
{
    // Only the counter moves: any other option changed meanwhile stays as it is now.
    InvoiceOptionsDetails options = m_app.invoiceOptions();
    // The counter never moves back: if it already stands at 9, a job that ends with 8 leaves it at
    // 9.
    options.orderNoCounter = std::max(options.orderNoCounter, next);
    // A refusal is only logged, since the receipt has already been dealt with.
    if (const Outcome<Done> saved = m_app.setInvoiceOptions(options); !saved)
        logLine(QStringLiteral("[sell] Order number not kept: refusal %1").arg(static_cast<int>(saved.refusal().code)));
}

}  // namespace korval
