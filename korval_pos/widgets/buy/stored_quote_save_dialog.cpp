/*
 * Builds the shared face of the dialogs that store a cart as a quote: a party picker, a notes box
 * and a read-only summary, with the save flow behind them. The Kind given to the constructor
 * supplies the parent account, the icon and the texts. The picker's callbacks write m_party, which
 * header() later copies together with the amounts, the trimmed notes and the signed-in user.
 * save() hands that header to the subclass's store(), then either shows why it failed or closes
 * the dialog with the stored record.
 */
#include "korval_pos/widgets/buy/stored_quote_save_dialog.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"
#include "korval_shared/utils/log.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace korval {

StoredQuoteSaveDialog::StoredQuoteSaveDialog(const Kind& kind, AppProvider& app, const Ledger& ledger, int lineCount,
                                             double tax, double discount, double total, std::optional<Account> party,
                                             QWidget* parent)
    : FormFrame(kind.objectName, {.icon = QStringLiteral("🗎")}, parent),
      m_app(app),
      m_kind(kind),
      m_tax(tax),
      m_discount(discount),
      m_total(total),
      m_party(std::move(party))
{
    setMinimumWidth(440);
    setMaximumWidth(500);
    QWidget* body = contentWidget();

    // Filled before the picker is made and kept in this order afterwards: the selection, the list
    // callbacks and the pick callback all work with positions in m_parties.
    for (const Account& a : ledger.accounts())
        if (a.parentNo == m_kind.partyParentNo) m_parties.push_back(a);
    // Matched by id, so a cart whose copy of the account has an older name still finds its row.
    std::optional<int> selected;
    for (std::size_t i = 0; m_party && i < m_parties.size(); ++i)
        if (m_parties[i].id == m_party->id) selected = static_cast<int>(i);

    DynamicSearchableDropdown::Items choices;
    choices.count = static_cast<int>(m_parties.size());
    choices.display = [this](int i) { return m_parties[static_cast<std::size_t>(i)].name; };
    // Gives back positions in m_parties, not accounts. An empty query offers the whole list;
    // otherwise the text may sit anywhere in the name or the account number, whatever its letter
    // case.
    choices.match = [this](const QString& query) {
        QList<int> found;
        const QString q = query.toLower();
        for (std::size_t i = 0; i < m_parties.size(); ++i) {
            const Account& a = m_parties[i];
            if (q.isEmpty() || a.name.toLower().contains(q) || a.accountNo.toLower().contains(q))
                found << static_cast<int>(i);
        }
        return found;
    };
    m_partyLabel = new QLabel(body);
    // Picking copies the account into m_party and clearing empties it, so header() never has to
    // ask the picker.
    m_picker = new DynamicSearchableDropdown(
        choices, selected, [this](int i) { m_party = m_parties[static_cast<std::size_t>(i)]; },
        [this] { m_party.reset(); }, QString(), QString(), m_kind.partyIcon, body);
    m_picker->setObjectName(QStringLiteral("quoteParty"));
    // A party the cache no longer holds is still the one the cart names.
    if (m_party && !selected) m_picker->field()->setText(m_party->name);

    m_notesLabel = new QLabel(body);
    m_notes = new QPlainTextEdit(body);
    m_notes->setObjectName(QStringLiteral("quoteNotes"));
    followReadingSide(m_notes);
    // Tab moves on to the next field instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    // Three lines of text plus 16 pixels: a line spacing of 17 gives a height of 67.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);

    auto* summary = new QWidget(body);
    summary->setObjectName(QStringLiteral("quoteSummary"));
    summary->setAttribute(Qt::WA_StyledBackground);
    // The rule names the box by its object name, so the border is not repeated around the labels
    // inside it.
    summary->setStyleSheet(QStringLiteral("#quoteSummary { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(theme::css(theme::kPrimary, 0.06), theme::css(theme::kPrimary, 0.25)));
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(14, 10, 14, 10);
    m_itemsLabel = new QLabel(summary);
    m_itemsValue = new QLabel(QString::number(lineCount), summary);
    m_totalLabel = new QLabel(summary);
    // Two decimals, no grouping, no currency.
    m_totalValue = new QLabel(QString::number(m_total, 'f', 2), summary);
    for (QLabel* value : {m_itemsValue, m_totalValue}) {
        value->setStyleSheet(QStringLiteral("font-weight: bold; background: transparent;"));
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    }
    // This replaces the sheet the loop above has just set, so bold and the transparent background
    // have to be repeated here.
    m_totalValue->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px; color: %1; background: transparent;")
                                    .arg(theme::css(theme::kPrimary)));
    for (QLabel* label : {m_itemsLabel, m_totalLabel}) label->setStyleSheet(QStringLiteral("background: transparent;"));
    grid->addWidget(m_itemsLabel, 0, 0);
    grid->addWidget(m_itemsValue, 0, 1);
    grid->addWidget(m_totalLabel, 1, 0);
    grid->addWidget(m_totalValue, 1, 1);

    content()->addWidget(m_partyLabel);
    content()->addWidget(m_picker);
    content()->addWidget(m_notesLabel);
    content()->addWidget(m_notes);
    content()->addSpacing(4);
    content()->addWidget(summary);

    saveButton()->setObjectName(QStringLiteral("quoteSave"));
    saveButton()->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                               " min-height: 36px; font-weight: bold; }"
                                               "QPushButton:disabled { background: #BDBDBD; }")
                                    .arg(theme::css(theme::kPrimary)));
    // Comes last because the labels above were made without text and retranslate() writes to them.
    retranslate();
}

// The title and party label are called through the member pointers in m_kind, so one body serves
// each kind of quote. Only wording is set; the chosen party and the typed notes stay.
void StoredQuoteSaveDialog::retranslate()
{
    const BuyTexts& s = BuyTexts::of();
    setFrameTexts((s.*m_kind.title)(), s.save());
    m_partyLabel->setText((s.*m_kind.partyLabel)());
    m_notesLabel->setText(QStringLiteral("🗒  ") + s.quoteNotes());
    m_itemsLabel->setText(s.quoteItems());
    m_totalLabel->setText(s.quoteTotalPrice());
}

// Both getters read back what the labels show: a total of 12.5 comes out as "12.50".
QString StoredQuoteSaveDialog::itemsText() const { return m_itemsValue->text(); }
QString StoredQuoteSaveDialog::totalText() const { return m_totalValue->text(); }

StoredQuoteSaveDialog::Header StoredQuoteSaveDialog::header() const
{
    const std::optional<User>& user = m_app.user();
    // A quote needs the id of the user who made it. The throw ends up in save(), which logs it and
    // shows the general saving error.
    if (!user || !user->id) throw std::runtime_error("nobody is signed in");
    Header h;
    h.party = m_party;
    h.user = *user->id;
    h.userName = user->name;
    h.tax = m_tax;
    h.discount = m_discount;
    h.total = m_total;
    const QString notes = m_notes->toPlainText().trimmed();
    // Notes of nothing but spaces or line breaks are trimmed to empty and left unset.
    if (!notes.isEmpty()) h.notes = notes;
    // Taken on each attempt, so a save repeated after a refusal carries the time of the later try.
    h.createdAt = DateTime::now();
    return h;
}

void StoredQuoteSaveDialog::save()
{
    // A second press while a save is running must not store the quote twice.
    if (isSaving()) return;
    beginSaving();
    std::optional<Stored> stored;
    QString failure;
    try {
        // header() has to run before store(): it throws when nobody is signed in, so the user can
        // be dereferenced on the next line.
        const Header h = header();
        const Outcome<Stored> outcome = store(*m_app.user(), h);
        if (outcome) stored = *outcome;
        else failure = refusalText(outcome.refusal());
    } catch (const std::exception& e) {
        // The exception's own text goes to the log only; the user reads a general message. A
        // refusal, in contrast, is shown with its reason.
        logLine(QStringLiteral("[%1] not saved: %2").arg(objectName(), QString::fromUtf8(e.what())));
        failure = CommonTexts::of().errorSavingData();
    }
    // Reached after success, refusal and exception alike, so the form does not stay in its saving
    // state.
    endSaving();
    // A dialog already on its way out shows no message and gives no second result.
    if (isClosing()) return;
    if (!stored) {
        showSaveFailed(failure);
        return;
    }
    const BuyTexts& s = BuyTexts::of();
    FloatingMessage::show(this, (s.*m_kind.saved)(isolated(stored->number, !s.isEnglish())), FloatingMessage::Kind::Success);
    done(stored->record);
}

}  // namespace korval
