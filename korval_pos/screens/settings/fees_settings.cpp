/*
 * Lists the fee definitions as cards and lets the user add, edit and delete them through modal
 * dialogs. load() reads the definitions into m_fees and rebuild() draws them from there, so a
 * redraw alone does not touch the store. A dialog that reports a change leads to afterChange(),
 * which refreshes the app's own fee state and loads the list again. The dialogs may outlive the
 * page, so their callbacks hold a guarded pointer to it.
 */
#include "korval_pos/screens/settings/fees_settings.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/settings/fee_form.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/sales/fee_definition_helper.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

// The shared object name is what rowLabels() searches for, so a badge under another name would be
// missing from its result.
QLabel* badge(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("feeLabel"));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px; font-size: 12px;")
                             .arg(theme::css(colour), theme::css(colour, 0.12)));
    return label;
}

}  // namespace

// Composes the grey line under a fee's name from the amount, the tax note and the account, in that
// order. A percent of 2.5 on net sales begins "2.50% × " followed by the word for net sales.
QString FeesSettings::describe(const FeeDefinition& fee)
{
    const SettingsTexts& s = SettingsTexts::of();
    QString amount;
    // A mode that is neither of the two percent modes is shown as a fixed amount, which matches
    // how FeeForm opens an unknown mode.
    if (fee.calcMode == QLatin1String("percentOfNet"))
        amount = fixedDecimals(fee.percent, 2) + QStringLiteral("% × ") + s.feeSalesNet();
    else if (fee.calcMode == QLatin1String("percentOfGross"))
        amount = fixedDecimals(fee.percent, 2) + QStringLiteral("% × ") + s.feeSalesGross();
    else
        amount = fixedDecimals(fee.fixedAmount, 2);
    // The account keeps its own order: an Arabic name does not turn the whole line around.
    const QString account =
        isolated(fee.accountNo.isEmpty() ? fee.accountName : fee.accountNo + QLatin1Char(' ') + fee.accountName, true);
    return amount + QStringLiteral(" · ") + (fee.taxable ? s.feeTaxable() : QString()) + QStringLiteral(" · ") + account;
}

// load() comes last because it ends in rebuild(), which writes to the title, the button, the
// description and the scroll area made here.
FeesSettings::FeesSettings(AppProvider& app, ModalHost& modals, FeeDefinitionHelper& fees, Ledger& ledger,
                           QWidget* parent)
    : QWidget(parent), m_app(app), m_store(fees), m_ledger(ledger), m_modals(modals)
{
    setObjectName(QStringLiteral("feesSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 0);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("addFee"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setMinimumHeight(40);
    connect(m_add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    top->addWidget(m_title, 1);
    top->addWidget(m_add);
    column->addLayout(top);
    m_description = new QLabel(this);
    m_description->setWordWrap(true);
    m_description->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(m_description);
    auto* listHolder = new QWidget(this);
    (new QVBoxLayout(listHolder))->setContentsMargins(0, 0, 0, 0);
    // The empty widget is a placeholder: the first rebuild() takes it out and puts the real list
    // in its place.
    m_scroll = addScrollingBody(listHolder, new QWidget);
    column->addWidget(listHolder, 1);
    load();
}

// Replaces m_fees with what the store holds. If the read throws, the list is emptied instead of
// keeping old rows, and the page then shows the "no fees" box. The redraw stands outside the try
// block so that it follows in both cases.
void FeesSettings::load()
{
    try {
        m_fees = m_store.findFees(false);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[fees] Failed to read the fees: ") + QString::fromUtf8(e.what()));
        m_fees.clear();
    }
    rebuild();
}

// Draws texts and rows afresh from m_fees. The new list is completed before it is swapped in, so
// the scroll area keeps the old one until the end.
void FeesSettings::rebuild()
{
    const SettingsTexts& s = SettingsTexts::of();
    m_title->setText(s.feesAndSurcharges());
    m_add->setText(QStringLiteral("+  ") + s.addFee());
    m_description->setText(s.feesDescription());
    // These pointers refer to widgets of the list about to be deleted, so they are dropped before
    // the new ones are collected.
    m_rows.clear();
    m_emptyBox = nullptr;
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 20);
    rows->setSpacing(8);
    if (m_fees.empty()) {
        m_emptyBox = new QLabel(s.noFees(), list);
        m_emptyBox->setObjectName(QStringLiteral("noFees"));
        static_cast<QLabel*>(m_emptyBox)->setAlignment(Qt::AlignCenter);
        m_emptyBox->setStyleSheet(QStringLiteral("QLabel#noFees { border: 1px dashed #BDBDBD; border-radius: 12px;"
                                                 " padding: 32px; color: #757575; background: white; }"));
        rows->addWidget(m_emptyBox);
    }
    for (std::size_t i = 0; i < m_fees.size(); ++i) {
        const FeeDefinition& fee = m_fees[i];
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("feeRow"));
        theme::styleAsCard(row, 12);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 10, 10, 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(6);
        auto* name = new QLabel(fee.displayName(), row);
        name->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
        nameLine->addWidget(name);
        // Badges mark what stands out: a fee that is switched off, one applied automatically, one
        // that acts as a discount. An active fee with neither of the other two flags has no badge.
        if (!fee.isActive) nameLine->addWidget(badge(s.feeOff(), QColor(0x75, 0x75, 0x75), row));
        if (fee.autoApply) nameLine->addWidget(badge(s.feeAutoApply(), theme::kPrimary, row));
        if (fee.isDiscount) nameLine->addWidget(badge(s.feeDiscount(), theme::kError, row));
        nameLine->addStretch(1);
        auto* detail = new QLabel(describe(fee), row);
        detail->setObjectName(QStringLiteral("feeDescription"));
        detail->setStyleSheet(QStringLiteral("color: #616161;"));
        texts->addLayout(nameLine);
        texts->addWidget(detail);
        auto* edit = new QPushButton(QStringLiteral("✎"), row);
        edit->setObjectName(QStringLiteral("editFee"));
        edit->setToolTip(s.edit());
        auto* remove = new QPushButton(QStringLiteral("🗑"), row);
        remove->setObjectName(QStringLiteral("deleteFee"));
        remove->setToolTip(s.deleteLabel());
        // Sizes in their own rules: the shared button rule's would win over a fixed size.
        const QString button = QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                              " padding: 0; font-size: 16px; min-width: 40px; max-width: 40px;"
                                              " min-height: 36px; max-height: 36px; }");
        edit->setStyleSheet(button.arg(theme::css(theme::kPrimary, 0.12), theme::css(theme::kPrimary)));
        remove->setStyleSheet(button.arg(theme::css(theme::kError, 0.1), theme::css(theme::kError)));
        for (QPushButton* b : {edit, remove}) b->setCursor(Qt::PointingHandCursor);
        // Both lambdas copy the fee. A reference into m_fees would dangle as soon as load()
        // replaces the vector.
        connect(edit, &QPushButton::clicked, this, [this, fee] { openForm(fee); });
        connect(remove, &QPushButton::clicked, this, [this, fee] { confirmDelete(fee); });
        line->addLayout(texts, 1);
        line->addWidget(edit);
        line->addWidget(remove);
        rows->addWidget(row);
        // Rows are stored in the order of m_fees, so row(i) belongs to m_fees[i] until the next
        // load.
        m_rows.push_back(row);
    }
    rows->addStretch(1);
    // takeWidget() hands ownership back, so the old list must be deleted here. It is hidden at
    // once, since without a parent layout it would otherwise linger until the event loop deletes
    // it.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    setScrollingBody(m_scroll, list);
}

// An index below 0 or past the end gives a null pointer, which the three lookups below pass on as
// null or as an empty list.
QWidget* FeesSettings::row(int index) const
{
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(index)] : nullptr;
}

// The edit buttons share one object name across the rows, so the search starts from the row and
// not from the page.
QPushButton* FeesSettings::editButton(int index) const
{
    QWidget* r = row(index);
    return r ? r->findChild<QPushButton*>(QStringLiteral("editFee")) : nullptr;
}

QPushButton* FeesSettings::deleteButton(int index) const
{
    QWidget* r = row(index);
    return r ? r->findChild<QPushButton*>(QStringLiteral("deleteFee")) : nullptr;
}

// Collects the badge texts alone: the fee's name label has no object name and the description has
// a different one.
QStringList FeesSettings::rowLabels(int index) const
{
    QStringList labels;
    if (QWidget* r = row(index))
        for (QLabel* label : r->findChildren<QLabel*>(QStringLiteral("feeLabel"))) labels << label->text();
    return labels;
}

// Without a fee the form opens for a new one. If the accounts cannot be read, the error is logged
// and the form still opens, with no accounts from the ledger to choose from.
void FeesSettings::openForm(std::optional<FeeDefinition> fee)
{
    std::vector<Account> accounts;
    try {
        accounts = m_ledger.accounts();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[fees] Failed to read the accounts: ") + QString::fromUtf8(e.what()));
    }
    QPointer<FeesSettings> self(this);
    // FeeForm closes with the stored id after a save, so a valid result means that something
    // changed; an invalid one leaves the list as it is. The guarded pointer turns null if the page
    // is destroyed while the form is open.
    m_modals.open(new FeeForm(m_store, m_app.user().value_or(User{}), std::move(fee), std::move(accounts)), [self](const QVariant& result) {
        if (self && result.isValid()) self->afterChange();
    });
}

// Id and user are copied when the dialog opens, so a later change of either does not alter what is
// deleted or in whose name.
void FeesSettings::confirmDelete(const FeeDefinition& fee)
{
    QPointer<FeesSettings> self(this);
    // The action captures the helper itself instead of the page, so it does not need the page to
    // exist. The helper must outlive the dialog.
    FeeDefinitionHelper& fees = m_store;
    const QString id = idText(fee.id);
    const User actor = m_app.user().value_or(User{});
    m_modals.open(new DeleteAlert(fee.displayName(), [&fees, actor, id] { return fees.deleteFee(actor, id); }),
                  [self](const QVariant& result) {
                      // Here the result is read as a yes or no, unlike the form's id, so a valid
                      // but false result does not reload the list.
                      if (self && result.toBool()) self->afterChange();
                  });
}

// Common end of a save and a delete. The app's state is refreshed as well as this list, because
// other users of the provider do not see m_fees.
void FeesSettings::afterChange()
{
    m_app.refreshHasFees();
    load();
}

}  // namespace korval
