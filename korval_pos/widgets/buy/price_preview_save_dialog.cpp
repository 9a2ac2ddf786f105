/*
 * Shows a sale cart's customer, notes, line count and total, and stores the cart as a price
 * preview. The constructor takes the cart over and builds the form; the picker's callbacks keep
 * m_customer current. On save, buildPreview gathers the signed-in user, the customer, the notes
 * and the lines into one record, the helper stores it, and the stored copy closes the dialog as a
 * QVariant. ask opens the dialog in the modal host and turns that QVariant back into a preview, or
 * into nullopt when it holds none.
 */
#include "korval_pos/widgets/buy/price_preview_save_dialog.h"

#include "korval_pos/l10n/bidi_isolate.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/strings.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/accounting/account_helper.h"
#include "korval_pos/services/helpers/sales/price_preview_helper.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/log.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace korval {

// Caption labels are created without text, because retranslate fills them; it has to run after
// they exist, since it writes through their pointers.
PricePreviewSaveDialog::PricePreviewSaveDialog(AppProvider& app, std::vector<SellItem> items, double tax,
                                               double discount, double total, std::optional<Account> customer,
                                               QWidget* parent)
    : FormFrame(QStringLiteral("pricePreviewSaveDialog"), {.icon = QStringLiteral("🗎")}, parent),
      m_app(app),
      m_items(std::move(items)),
      m_tax(tax),
      m_discount(discount),
      m_total(total),
      m_customer(std::move(customer))
{
    setMinimumWidth(440);
    setMaximumWidth(500);
    QWidget* body = contentWidget();

    // The accounts are copied once and must keep their order while the dialog lives: the picker
    // knows a customer by index into m_customers alone. With ids 7, 9 and 12, choosing index 1
    // means customer 9.
    for (const Account& a : m_app.database().ledger().accounts())
        if (a.parentNo == QLatin1String(FixedAccountNo::customers)) m_customers.push_back(a);
    std::optional<int> selected;
    // selected stays empty when the cart names no customer, as the loop condition then fails at
    // once, or when the id is not in the list.
    for (std::size_t i = 0; m_customer && i < m_customers.size(); ++i)
        if (m_customers[i].id == m_customer->id) selected = static_cast<int>(i);

    DynamicSearchableDropdown::Items choices;
    choices.count = static_cast<int>(m_customers.size());
    choices.display = [this](int i) { return m_customers[static_cast<std::size_t>(i)].name; };
    // An empty query lists everyone; otherwise the name or account number must contain the text,
    // ignoring case. Results are positions in m_customers, not in the filtered list, so display
    // and the choice callback can use them directly.
    choices.match = [this](const QString& query) {
        QList<int> found;
        const QString q = query.toLower();
        for (std::size_t i = 0; i < m_customers.size(); ++i) {
            const Account& a = m_customers[i];
            if (q.isEmpty() || a.name.toLower().contains(q) || a.accountNo.toLower().contains(q))
                found << static_cast<int>(i);
        }
        return found;
    };
    m_customerLabel = new QLabel(body);
    // Choosing copies the account into m_customer and clearing empties it, so buildPreview reads
    // the customer without asking the picker.
    m_picker = new DynamicSearchableDropdown(
        choices, selected, [this](int i) { m_customer = m_customers[static_cast<std::size_t>(i)]; },
        [this] { m_customer.reset(); }, QString(), QString(), QStringLiteral("🯅"), body);
    m_picker->setObjectName(QStringLiteral("previewCustomer"));
    // A customer the cache no longer holds is still the one the cart names.
    if (m_customer && !selected) m_picker->field()->setText(m_customer->name);

    m_notesLabel = new QLabel(body);
    m_notes = new QPlainTextEdit(body);
    m_notes->setObjectName(QStringLiteral("previewNotes"));
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);

    auto* summary = new QWidget(body);
    summary->setObjectName(QStringLiteral("previewSummary"));
    summary->setAttribute(Qt::WA_StyledBackground);
    summary->setStyleSheet(QStringLiteral("#previewSummary { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(theme::css(theme::kPrimary, 0.06), theme::css(theme::kPrimary, 0.25)));
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(14, 10, 14, 10);
    m_itemsLabel = new QLabel(summary);
    // Counts cart lines, not pieces: one line with a quantity of 5 shows as 1.
    m_itemsValue = new QLabel(QString::number(m_items.size()), summary);
    m_totalLabel = new QLabel(summary);
    // Two decimals, no grouping, no currency.
    m_totalValue = new QLabel(QString::number(m_total, 'f', 2), summary);
    for (QLabel* value : {m_itemsValue, m_totalValue}) {
        value->setStyleSheet(QStringLiteral("font-weight: bold; background: transparent;"));
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    }
    // Replaces the style the loop has just given this label, so it must come after it.
    m_totalValue->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: %1; background: transparent;")
                                    .arg(theme::css(theme::kPrimary)));
    for (QLabel* label : {m_itemsLabel, m_totalLabel}) label->setStyleSheet(QStringLiteral("background: transparent;"));
    grid->addWidget(m_itemsLabel, 0, 0);
    grid->addWidget(m_itemsValue, 0, 1);
    grid->addWidget(m_totalLabel, 1, 0);
    grid->addWidget(m_totalValue, 1, 1);

    content()->addWidget(m_customerLabel);
    content()->addWidget(m_picker);
    content()->addWidget(m_notesLabel);
    content()->addWidget(m_notes);
    content()->addSpacing(4);
    content()->addWidget(summary);

    saveButton()->setObjectName(QStringLiteral("previewSave"));
    saveButton()->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                               " min-height: 36px; font-weight: bold; }"
                                               "QPushButton:disabled { background: #BDBDBD; }")
                                    .arg(theme::css(theme::kPrimary)));
    retranslate();
}

PricePreviewSaveDialog* PricePreviewSaveDialog::ask(ModalHost& modals, AppProvider& app, std::vector<SellItem> items,
                                                    double tax, double discount, double total,
                                                    std::optional<Account> customer,
                                                    std::function<void(std::optional<PricePreview>)> answer)
{
    auto* dialog = new PricePreviewSaveDialog(app, std::move(items), tax, discount, total, std::move(customer));
    modals.open(dialog, [answer = std::move(answer)](const QVariant& result) { answer(previewOf(result)); });
    return dialog;
}

// The type is compared first because value would hand back a default-built preview for an empty
// QVariant, and the caller would take it for a stored one.
std::optional<PricePreview> PricePreviewSaveDialog::previewOf(const QVariant& result)
{
    if (result.metaType() != QMetaType::fromType<PricePreview>()) return std::nullopt;
    return result.value<PricePreview>();
}

void PricePreviewSaveDialog::retranslate()
{
    const S& s = S::of();
    setFrameTexts(s.previewSaveTitle(), s.save());
    m_customerLabel->setText(s.previewCustomer());
    m_notesLabel->setText(QStringLiteral("🗒  ") + s.previewNotes());
    m_itemsLabel->setText(s.previewItems());
    m_totalLabel->setText(s.previewTotalPrice());
}

QString PricePreviewSaveDialog::itemsText() const { return m_itemsValue->text(); }
QString PricePreviewSaveDialog::totalText() const { return m_totalValue->text(); }


// Throws when no user with an id is signed in, which save turns into an error message. Without a
// customer the three customer fields keep their defaults. Tax, discount and total are taken as the
// cart gave them, not summed again from the lines.
PricePreview PricePreviewSaveDialog::buildPreview() const
{
    const std::optional<User>& user = m_app.user();
    if (!user || !user->id) throw std::runtime_error("nobody is signed in");
    PricePreview preview;
    if (m_customer) {
        preview.customer = m_customer->id;
        preview.customerName = m_customer->name;
        preview.customerTaxNo = m_customer->taxNo;
    }
    preview.user = *user->id;
    preview.userName = user->name;
    preview.tax = m_tax;
    preview.discount = m_discount;
    preview.total = m_total;
    const QString notes = m_notes->toPlainText().trimmed();
    // Notes made of blanks alone are trimmed to nothing and left unset.
    if (!notes.isEmpty()) preview.notes = notes;
    for (const SellItem& line : m_items) preview.items.push_back(PricePreviewItem::fromSellItem(line));
    preview.createdAt = DateTime::now();
    return preview;
}

// The attempt leaves either stored or failure set: the saved record, the helper's refusal as text,
// or the general error text after an exception.
void PricePreviewSaveDialog::save()
{
    if (isSaving()) return;
    beginSaving();
    std::optional<PricePreview> stored;
    QString failure;
    try {
        const PricePreview preview = buildPreview();
        // buildPreview has already thrown if there is no user, so the dereference here has one to
        // read.
        const Outcome<PricePreview> outcome = m_app.database().pricePreviewHelper->createPreview(*m_app.user(), preview);
        if (outcome) stored = *outcome;
        else failure = refusalText(outcome.refusal());
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[preview] the price preview was not saved: ") + QString::fromUtf8(e.what()));
        failure = S::of().errorSavingData();
    }
    // Reached after success, refusal and caught exception alike, so the saving state does not
    // outlive the attempt.
    endSaving();
    // A dialog already on its way out shows no message and reports no result, though the preview
    // may have been stored.
    if (isClosing()) return;
    if (!stored) {
        showSaveFailed(failure);
        return;
    }
    FloatingMessage::show(this, S::of().previewSaved(isolated(stored->previewNo, !S::of().isEnglish())),
                          FloatingMessage::Kind::Success);
    done(QVariant::fromValue(*stored));
}

}  // namespace korval
