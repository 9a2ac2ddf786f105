/*
 * Runs the quick voucher page: a strip of kinds, a form for two accounts and an amount, a form of
 * debit and credit lines, a live preview and the save buttons. Fields write into m_draft as they
 * are edited, and refresh then redraws hints, totals, buttons and preview from it. Both forms stay
 * built and selectKind shows one of them. Compound rows and draft lines are matched by index, so
 * they must be added and removed together. Saving posts a copy of the draft, resets the form on
 * success, and reports a printed voucher once its print job ends.
 */
#include "korval_pos/screens/finance/quick_voucher_screen.h"

#include "korval_pos/l10n/number_fault_text.h"
#include "korval_pos/l10n/quick_voucher_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/providers/checkout.h"
#include "korval_pos/services/helpers/access/role_rules.h"
#include "korval_pos/services/helpers/accounting/ledger.h"
#include "korval_pos/services/helpers/devices/document_counters.h"
#include "korval_pos/services/printing/print_service.h"
#include "korval_pos/widgets/accounts/account_picker.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/shell/title_bar.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/utils/date_time.h"
#include "korval_shared/utils/log.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace korval {

namespace {

constexpr int kContentWidth = 920;
const QColor kDebitBlue(0x1D, 0x4E, 0xD8);
const QColor kCreditPurple(0x7E, 0x22, 0xCE);

const QuickVoucherTexts& words() { return QuickVoucherTexts::arabic(); }

// For display only: 12345 cents become 123.45, always with a point and two decimals whatever the
// locale.
QString twoDecimals(long long cents) { return QString::number(static_cast<double>(cents) / 100.0, 'f', 2); }

// Blank reads as nothing typed; a text that is no amount holds the form back.
struct AmountReading {
    long long cents = 0;
    bool readable = true;
};
AmountReading readAmountField(const NumberField* field)
{
    // Blank is sorted out first, so an empty field counts as zero and stays readable. Any other
    // fault also gives 0 cents but marks the reading unreadable, which the draft's rules refuse
    // instead of treating it as no amount.
    const NumberReading reading = field->reading();
    if (reading.fault == NumberFault::Blank) return {};
    if (!reading.ok()) return {0, false};
    return {centsOf(*reading.value), true};
}

// A message that keeps its line while hidden.
QLabel* keptPlace(QLabel* label)
{
    // sizePolicy returns a copy, so the changed policy has to be set back on the label.
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    return label;
}

// Why a typed amount is refused, in the page's words; empty while it reads or is blank.
QString amountFault(const NumberField* field)
{
    return numberFaultText(field->reading().fault, field->rule(), KitTexts::arabic());
}

QWidget* card(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    theme::styleAsCard(w, 14);
    return w;
}

QLabel* markLabel(const QColor& colour)
{
    auto* mark = new QLabel(QStringLiteral("ج.س"));
    mark->setStyleSheet(QStringLiteral("color:%1; font-weight:bold;").arg(theme::css(colour)));
    return mark;
}

// One line of the preview: its DR/CR tag, the account and the amount.
QWidget* previewRow(const QString& tag, const QColor& colour, const QString& account, const QString& amount)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tagLabel = new QLabel(tag);
    // A row alone in the room kept for two keeps its tag one line high.
    tagLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    tagLabel->setStyleSheet(QStringLiteral("color:white; background:%1; border-radius:6px; padding:2px 8px;"
                                           "font-weight:bold;")
                                .arg(theme::css(colour)));
    auto* nameLabel = new QLabel;
    // Cuts the name at 560 pixels with an ellipsis, so that a long account name does not push the
    // amount out of the row.
    nameLabel->setText(nameLabel->fontMetrics().elidedText(account, Qt::ElideRight, 560));
    auto* amountLabel = new QLabel(isolated(amount, true));
    amountLabel->setStyleSheet(QStringLiteral("font-family:'DejaVu Sans Mono'; font-weight:bold;"));
    layout->addWidget(tagLabel);
    layout->addWidget(nameLabel, 1);
    layout->addWidget(markLabel(colour));
    layout->addWidget(amountLabel);
    return row;
}

}  // namespace

BondScreen::BondScreen(AppContext& context, Services services, QWidget* parent)
    : RoutePage(context, parent), m_services(services), m_poster(services.journal, services.counters)
{
    const QuickVoucherTexts& s = words();
    m_titleBar = new TitleBar(context, s.voucherTitle(), {.showBack = true, .showUserBar = true, .showLogout = false});

    // The bookkeeping is kept in Arabic whatever the interface language, so the form reads
    // right to left; the window's frame above it follows the interface language.
    auto* body = new QWidget;
    body->setLayoutDirection(Qt::RightToLeft);
    auto* centred = new QHBoxLayout(body);
    centred->setContentsMargins(16, 12, 16, 16);
    auto* content = new QWidget;
    content->setMaximumWidth(kContentWidth);
    // The content takes the width up to its maximum, and the stretches on both sides share what is
    // left, which keeps it in the middle of a wide window.
    centred->addStretch();
    centred->addWidget(content, 100);
    centred->addStretch();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildChips());
    // Made once and not placed yet: selectKind moves this one note field into the card of the
    // chosen kind, so its text survives a change of kind.
    m_note = new QPlainTextEdit;
    m_note->setFixedHeight(64);
    m_note->setPlaceholderText(s.voucherNote());
    followReadingSide(m_note);
    column->addWidget(buildSimpleCard());
    column->addWidget(buildCompoundCard());
    column->addWidget(buildPreviewCard());
    m_errorBox = new QLabel;
    m_errorBox->setWordWrap(true);
    m_errorBox->setStyleSheet(QStringLiteral("background:#FEF2F2; color:#B91C1C; border:1px solid #FCA5A5;"
                                             "border-radius:10px; padding:10px;"));
    m_errorBox->setVisible(false);
    column->addWidget(m_errorBox);
    m_saveReason = keptPlace(new QLabel);
    m_saveReason->setObjectName(QStringLiteral("voucherSaveReason"));
    m_saveReason->setWordWrap(true);
    // From the right, as the page reads: the wrapping label did not follow the page's side.
    m_saveReason->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    m_saveReason->setStyleSheet(QStringLiteral("color:#B45309;"));
    // A line of its own from the start, as high as a shown reason: Save stays where it is
    // as the reason comes and goes.
    m_saveReason->setText(QStringLiteral("ⓘ  ") + s.chooseBothAccounts());
    m_saveReason->setMinimumHeight(m_saveReason->sizeHint().height());
    // The text was set only to measure its height; the line starts out empty.
    m_saveReason->clear();
    column->addWidget(m_saveReason);
    column->addWidget(buildButtons());
    column->addStretch();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_titleBar);
    addScrollingBody(this, body);

    connect(&m_services.printing, &PrintService::finished, this, &BondScreen::printEnded);
    // New balances can change the hint about the source account as well as the lists, so the page
    // is redrawn after the reload.
    connect(&app(), &AppProvider::changed, this, [this] {
        reloadAccounts();
        refresh();
    });

    // Must come after all the builders: clearing the fields can set off their change signals, and
    // these run refresh, which touches labels, buttons and preview.
    resetForm();
    // The first kind the user may post; transfer for those who keep every kind.
    for (const VoucherKindDef& def : voucherKinds()) {
        if (app().hasAnyRole(roles::voucherRoles(def.typeCode))) {
            m_draft.kind = def.kind;
            break;
        }
    }
    // The rows made by resetForm were given an empty account list; this call fills them and the
    // two pickers before selectKind draws the page for the first time.
    reloadAccounts();
    selectKind(m_draft.kind);
}

BondScreen::~BondScreen() = default;

QWidget* BondScreen::buildChips()
{
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const VoucherKindDef& def : voucherKinds()) {
        // The table stores each title as a pointer to a member function, so it is called here on
        // the page's texts.
        auto* chip = new QPushButton(def.icon + QStringLiteral("  ") + (words().*def.title)());
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setMinimumHeight(38);
        const VoucherKind kind = def.kind;
        // A checkable button flips its own state when clicked, even the one already chosen.
        // selectKind ends in paintKind, which sets every chip's state again, so the current kind
        // cannot appear unchecked.
        connect(chip, &QPushButton::clicked, this, [this, kind] { selectKind(kind); });
        // Stored under the enum value, the same index paintKind uses to find the chip.
        m_chips[static_cast<std::size_t>(def.kind)] = chip;
        row->addWidget(chip);
    }
    row->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(56);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    strip->setStyleSheet(QStringLiteral("background:transparent;"));
    return scroll;
}

QWidget* BondScreen::buildSimpleCard()
{
    const QuickVoucherTexts& s = words();
    m_simpleCard = card(QStringLiteral("voucherSimpleCard"));
    auto* column = new QVBoxLayout(m_simpleCard);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    m_simpleIcon = new QLabel;
    m_simpleIcon->setFixedSize(40, 40);
    m_simpleIcon->setAlignment(Qt::AlignCenter);
    m_simpleTitle = new QLabel;
    m_simpleTitle->setStyleSheet(QStringLiteral("font-size:17px; font-weight:bold; color:#0F172A;"));
    auto* subtitle = new QLabel(s.simpleSubtitle());
    subtitle->setStyleSheet(QStringLiteral("color:#64748B;"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_simpleTitle);
    titles->addWidget(subtitle);
    header->addWidget(m_simpleIcon);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // Builds the picker for either side. The pointer to member says which account of the draft a
    // choice is written to, so source and target share one piece of code.
    const auto picker = [this](const QString& label, std::optional<Account> QuickVoucherDraft::*side) {
        auto* p = new AccountAutocompletePicker;
        p->setLabel(label);
        p->setShowBalance(true);
        p->setMaxSuggestions(8);
        connect(p, &AccountAutocompletePicker::changed, this, [this, side](const std::optional<Account>& account) {
            m_draft.*side = account;
            refresh();
        });
        // A text typed but not chosen says so under the form.
        connect(p->field(), &QLineEdit::textChanged, this, [this] { refresh(); });
        return p;
    };
    m_from = picker(s.fromAccount(), &QuickVoucherDraft::from);
    m_to = picker(s.toAccount(), &QuickVoucherDraft::to);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    pickers->addWidget(m_from, 1, Qt::AlignTop);
    pickers->addWidget(m_to, 1, Qt::AlignTop);
    column->addLayout(pickers);

    auto* amountLabel = new QLabel(s.amount());
    amountLabel->setStyleSheet(QStringLiteral("color:#475569; font-size:12px;"));
    column->addWidget(amountLabel);
    auto* amountRow = new QHBoxLayout;
    m_amountMark = markLabel(theme::kPrimary);
    m_amount = new NumberField(NumberRule::amount());
    m_amount->setReplacesZero(true);
    m_amount->setMinimumHeight(46);
    m_amount->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_amount->setLayoutDirection(Qt::LeftToRight);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setPointSize(16);
    m_amount->setFont(mono);
    // The field is read into the draft before the redraw, because refresh judges the draft's cents
    // and not the text. textChanged also covers values set by code, such as the zero from
    // resetForm.
    connect(m_amount, &QLineEdit::textChanged, this, [this] {
        readAmount();
        refresh();
    });
    amountRow->addWidget(m_amountMark);
    amountRow->addWidget(m_amount, 1);
    column->addLayout(amountRow);
    m_amountFault = keptPlace(makeFieldError(nullptr));
    column->addWidget(m_amountFault);

    // The two hints never show together: they share one line, kept while both are hidden,
    // so that Save does not move under the pointer as they come and go.
    m_sameHint = keptPlace(new QLabel(s.sameAccountHint()));
    m_sameHint->setStyleSheet(QStringLiteral("color:#DC2626;"));
    m_balanceHint = keptPlace(new QLabel(s.overBalanceHint()));
    m_balanceHint->setStyleSheet(QStringLiteral("color:#B45309;"));
    auto* hints = new QGridLayout;
    hints->setContentsMargins(0, 0, 0, 0);
    hints->addWidget(m_sameHint, 0, 0);
    hints->addWidget(m_balanceHint, 0, 0);
    column->addLayout(hints);
    // An empty place for the shared note field; the compound card has one like it.
    m_noteSlotSimple = new QVBoxLayout;
    column->addLayout(m_noteSlotSimple);
    return m_simpleCard;
}

QWidget* BondScreen::buildCompoundCard()
{
    const QuickVoucherTexts& s = words();
    m_compoundCard = card(QStringLiteral("voucherCompoundCard"));
    auto* column = new QVBoxLayout(m_compoundCard);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    m_compoundIcon = new QLabel;
    m_compoundIcon->setFixedSize(40, 40);
    m_compoundIcon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(s.compoundTitle());
    title->setStyleSheet(QStringLiteral("font-size:17px; font-weight:bold; color:#0F172A;"));
    auto* subtitle = new QLabel(s.compoundSubtitle());
    subtitle->setStyleSheet(QStringLiteral("color:#64748B;"));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    m_addLine = new QPushButton(QStringLiteral("+ ") + s.addLine());
    connect(m_addLine, &QPushButton::clicked, this, &BondScreen::addCompoundLine);
    header->addWidget(m_compoundIcon);
    header->addLayout(titles, 1);
    header->addWidget(m_addLine);
    column->addLayout(header);
    // Starts empty; appendRow puts the line widgets in here.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(8);
    column->addLayout(m_rowsLayout);
    // One message line serves all the rows: refresh shows the first fault it finds there.
    m_linesFault = keptPlace(makeFieldError(nullptr));
    column->addWidget(m_linesFault);
    auto* totals = new QHBoxLayout;
    m_totals = new QLabel;
    m_totals->setStyleSheet(QStringLiteral("font-weight:bold; color:#334155;"));
    m_badge = new QLabel;
    totals->addWidget(m_totals, 1);
    totals->addWidget(m_badge);
    column->addLayout(totals);
    m_noteSlotCompound = new QVBoxLayout;
    column->addLayout(m_noteSlotCompound);
    return m_compoundCard;
}

QWidget* BondScreen::buildPreviewCard()
{
    const QuickVoucherTexts& s = words();
    QWidget* preview = card(QStringLiteral("voucherPreviewCard"));
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(6);
    m_previewHeader = new QWidget;
    m_previewHeader->setObjectName(QStringLiteral("voucherPreviewHeader"));
    auto* header = new QHBoxLayout(m_previewHeader);
    header->setContentsMargins(16, 10, 16, 10);
    m_previewIcon = new QLabel;
    auto* title = new QLabel(s.previewTitle());
    title->setStyleSheet(QStringLiteral("color:white; font-weight:bold;"));
    m_previewBadge = new QLabel;
    m_previewBadge->setStyleSheet(QStringLiteral("color:white; background:rgba(255,255,255,0.2); border-radius:8px;"
                                                 "padding:2px 8px;"));
    header->addWidget(m_previewIcon);
    header->addWidget(title, 1);
    header->addWidget(m_previewBadge);
    column->addWidget(m_previewHeader);
    m_previewBody = new QWidget;
    m_previewLines = new QVBoxLayout(m_previewBody);
    m_previewLines->setContentsMargins(16, 4, 16, 0);
    m_previewLines->setSpacing(6);
    column->addWidget(m_previewBody);
    // A simple entry's preview has room for its two lines from the start: the notice
    // giving way to one line, then two, moved Save under the pointer.
    QWidget* sample = previewRow(QStringLiteral("DR"), kDebitBlue, QStringLiteral("0 — x"), QStringLiteral("0.00"));
    // The style sheet's padding and font count towards the size hint only once the row is
    // polished, so this must come before the measuring.
    sample->ensurePolished();
    const QMargins margins = m_previewLines->contentsMargins();
    // Two rows, the gap between them and the layout's margins: with a row 24 pixels high this is 2
    // * 24 + 6 + 4 + 0 = 58. refreshPreview uses it as the least height for the simple kinds.
    m_twoLinesHeight = 2 * sample->sizeHint().height() + m_previewLines->spacing() + margins.top() + margins.bottom();
    delete sample;
    return preview;
}

QWidget* BondScreen::buildButtons()
{
    const QuickVoucherTexts& s = words();
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_savePrint = new QPushButton(QStringLiteral("🖨  ") + s.saveAndPrint());
    // Has no text here because refresh sets it, switching between the saving and the ready
    // wording.
    m_save = new QPushButton;
    for (QPushButton* b : {m_savePrint, m_save}) {
        b->setMinimumHeight(48);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(m_savePrint, &QPushButton::clicked, this, [this] { save(true); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(false); });
    row->addWidget(m_savePrint, 1);
    row->addWidget(m_save, 2);
    return bar;
}

// The ledger may have moved while the page was out of sight, so accounts and balances are read
// again each time it is shown.
void BondScreen::showEvent(QShowEvent* event)
{
    RoutePage::showEvent(event);
    reloadAccounts();
    refresh();
}

// Reads the ledger's accounts anew, brings the accounts already chosen up to date and hands the
// list to every picker. It does not redraw, so callers that need the new balances on screen call
// refresh afterwards.
void BondScreen::reloadAccounts()
{
    m_offered.clear();
    // Heading accounts and archived ones are not offered. pickerFault therefore looks in the
    // ledger itself when it has to recognise a heading's number.
    for (const Account& a : m_services.ledger.accounts())
        if (!a.isPrimary && !a.archived) m_offered.push_back(a);
    // Account numbers are compared as text, so 10 comes before 9. Accounts with equal numbers keep
    // the ledger's order.
    std::stable_sort(m_offered.begin(), m_offered.end(),
                     [](const Account& a, const Account& b) { return a.accountNo < b.accountNo; });
    // The chosen accounts as the ledger now holds them: their balances move with postings.
    const auto fresh = [this](std::optional<Account>& chosen) {
        if (!chosen) return;
        // The match is by id, so a renamed or renumbered account is followed. An account that is
        // no longer on the list keeps the copy already held.
        for (const Account& a : m_offered)
            if (a.id == chosen->id) chosen = a;
    };
    fresh(m_draft.from);
    fresh(m_draft.to);
    for (QuickVoucherLine& line : m_draft.lines) fresh(line.account);
    m_from->setAccounts(m_offered);
    m_to->setAccounts(m_offered);
    for (const Row& row : m_rows) row.picker->setAccounts(m_offered);
}

// Switches the page to a kind: it fits rows or accounts to it, moves the note field and redraws.
// What was entered in the other form stays in the draft, so going to the compound kind and back
// loses neither accounts nor lines.
void BondScreen::selectKind(VoucherKind kind)
{
    m_draft.kind = kind;
    m_error.clear();
    const VoucherKindDef& def = voucherKind(kind);
    if (def.isCompound()) {
        while (m_rows.size() < 2) appendRow();
    } else {
        // Drops what the new kind does not take on each side; the pickers report it.
        m_from->setAllowedSubTypes(def.fromSubTypes);
        m_to->setAllowedSubTypes(def.toSubTypes);
        // The draft is tested here as well, so it does not depend on the pickers' signals. For
        // example, a customer account chosen as the source of a receipt is dropped on changing to
        // a transfer, whose source must be cash, bank or budget.
        if (m_draft.from && !def.takesFrom(*m_draft.from)) m_draft.from.reset();
        if (m_draft.to && !def.takesTo(*m_draft.to)) m_draft.to.reset();
    }
    QVBoxLayout* slot = def.isCompound() ? m_noteSlotCompound : m_noteSlotSimple;
    // Adding the widget to a layout takes it out of the one it was in, so the note is never in
    // both cards.
    slot->addWidget(m_note);
    paintKind();
    refresh();
}

// Applies what depends on the kind alone: colours, icons, title, chip states and which card is
// visible. What depends on the entered values is left to refresh.
void BondScreen::paintKind()
{
    const VoucherKindDef& def = m_draft.definition();
    const QString colour = theme::css(def.colour);
    for (const VoucherKindDef& other : voucherKinds()) {
        QPushButton* chip = m_chips[static_cast<std::size_t>(other.kind)];
        const bool on = other.kind == def.kind;
        // Setting the state from code does not emit clicked, so this does not lead back into
        // selectKind.
        chip->setChecked(on);
        // A kind whose roles the user lacks stays visible but cannot be chosen.
        chip->setEnabled(app().hasAnyRole(roles::voucherRoles(other.typeCode)));
        chip->setStyleSheet(
            on ? QStringLiteral("QPushButton{background:%1; color:white; border:none; border-radius:19px; padding:0 16px;"
                                "font-weight:bold;}")
                     .arg(colour)
               : QStringLiteral("QPushButton{background:white; color:#1E293B; border:1px solid #CBD5E1;"
                                "border-radius:19px; padding:0 16px;} QPushButton:disabled{color:#A0AEC0;"
                                "background:#F1F5F9;}"));
    }
    // The icon's background is the kind's own colour at 15 percent, with the full colour for the
    // sign on it.
    const QString tile = QStringLiteral("background:%1; color:%2; border-radius:10px; font-size:20px;")
                             .arg(theme::css(def.colour, 0.15), colour);
    m_simpleIcon->setText(def.icon);
    m_simpleIcon->setStyleSheet(tile);
    m_simpleTitle->setText((words().*def.title)());
    m_compoundIcon->setText(def.icon);
    m_compoundIcon->setStyleSheet(tile);
    m_amountMark->setStyleSheet(QStringLiteral("color:%1; font-weight:bold;").arg(colour));
    m_previewIcon->setText(def.icon);
    m_previewIcon->setStyleSheet(QStringLiteral("color:white; font-size:18px;"));
    // The selector keeps background and rounded corners to the header itself; a sheet without one
    // would pass them on to the labels inside.
    m_previewHeader->setStyleSheet(QStringLiteral("#voucherPreviewHeader{background:%1; border-top-left-radius:14px;"
                                                  "border-top-right-radius:14px;}")
                                       .arg(colour));
    // Just one of the two cards is visible at a time. Printing goes with the simple one, since the
    // printed voucher names one source and one target account.
    m_simpleCard->setVisible(!def.isCompound());
    m_compoundCard->setVisible(def.isCompound());
    m_savePrint->setVisible(!def.isCompound());
    m_savePrint->setStyleSheet(QStringLiteral("QPushButton{background:white; color:%1; border:2px solid %1;"
                                              "border-radius:12px; font-weight:bold;} QPushButton:disabled{color:#94A3B8;"
                                              "border-color:#CBD5E1;}")
                                   .arg(colour));
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:%1; color:white; border:none; border-radius:12px;"
                                         "font-weight:bold;} QPushButton:disabled{background:#CBD5E1; color:white;}")
                              .arg(colour));
}

// Adds one empty line to the compound form, as a widget row and as a draft line. Both go to the
// end of their lists, which keeps m_rows[i] and m_draft.lines[i] the same line; the callbacks and
// readLine count on that.
void BondScreen::appendRow()
{
    const QuickVoucherTexts& s = words();
    Row row;
    row.widget = new QWidget;
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    row.picker = new AccountAutocompletePicker;
    row.picker->setMaxSuggestions(8);
    row.picker->setAccounts(m_offered);
    const auto amountField = [&](const QString& hint, const QColor& colour, QHBoxLayout* into) {
        auto* field = new NumberField(NumberRule::amount());
        field->setPlaceholderText(hint);
        field->setLayoutDirection(Qt::LeftToRight);
        field->setMinimumHeight(40);
        into->addWidget(markLabel(colour));
        into->addWidget(field, 1);
        return field;
    };
    auto* debitBox = new QHBoxLayout;
    auto* creditBox = new QHBoxLayout;
    row.debit = amountField(s.debit(), kDebitBlue, debitBox);
    row.credit = amountField(s.credit(), kCreditPurple, creditBox);
    row.remove = new QToolButton;
    row.remove->setText(QStringLiteral("✕"));
    row.remove->setAutoRaise(true);
    row.remove->setStyleSheet(theme::closeButtonStyle());
    layout->addWidget(row.picker, 4, Qt::AlignTop);
    layout->addLayout(debitBox, 1);
    layout->addLayout(creditBox, 1);
    layout->addWidget(row.remove, 0, Qt::AlignTop);
    m_rowsLayout->addWidget(row.widget);
    m_draft.lines.emplace_back();

    QWidget* key = row.widget;
    // Rows come and go: each callback finds its row by its widget.
    const auto indexOf = [this, key]() -> std::size_t {
        // A captured index would point at the wrong line once an earlier row is removed, so the
        // position is looked up at each call. The size of the list stands for not found.
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].widget == key) return i;
        return m_rows.size();
    };
    connect(row.picker, &AccountAutocompletePicker::changed, this, [this, indexOf](const std::optional<Account>& a) {
        const std::size_t i = indexOf();
        // The row joins m_rows only at the end of appendRow, so a signal sent before that finds
        // nothing and is ignored.
        if (i >= m_rows.size()) return;
        m_draft.lines[i].account = a;
        refresh();
    });
    const auto edited = [this, indexOf](bool debitSide) {
        const std::size_t i = indexOf();
        if (i >= m_rows.size()) return;
        NumberField* mine = debitSide ? m_rows[i].debit : m_rows[i].credit;
        NumberField* other = debitSide ? m_rows[i].credit : m_rows[i].debit;
        // One side per line: an amount on one side clears the other.
        if (const auto value = mine->value(); value && *value > 0 && !other->text().isEmpty()) other->clear();
        // Reads both sides of the line, so a side that was just cleared reaches the draft as 0 in
        // the same step.
        readLine(i);
        refresh();
    };
    // textEdited comes from the user's typing only. Clearing the other side from code therefore
    // does not call this handler for that side. With 500 on debit, typing 3 on credit clears the
    // debit, while typing 0 leaves it.
    connect(row.debit, &QLineEdit::textEdited, this, [edited] { edited(true); });
    connect(row.credit, &QLineEdit::textEdited, this, [edited] { edited(false); });
    connect(row.remove, &QToolButton::clicked, this, [this, indexOf] {
        removeCompoundLine(static_cast<int>(indexOf()));
    });
    m_rows.push_back(row);
}

void BondScreen::addCompoundLine()
{
    appendRow();
    refresh();
}

void BondScreen::removeCompoundLine(int index)
{
    // An entry needs at least two lines, so the last two rows cannot be removed. A row that was
    // not found arrives here as the list's size and fails the upper bound.
    if (m_rows.size() <= 2 || index < 0 || index >= static_cast<int>(m_rows.size())) return;
    delete m_rows[index].widget;
    m_rows.erase(m_rows.begin() + index);
    // The draft line goes at the same index as its row; leaving it would shift every later row
    // onto another line's figures.
    m_draft.lines.erase(m_draft.lines.begin() + index);
    refresh();
}

// Copies both amounts of a row into its draft line. One unreadable side is enough to mark the line
// unreadable, and canSaveCompound then holds the whole entry back. The index must be that of an
// existing row.
void BondScreen::readLine(std::size_t index)
{
    const AmountReading debit = readAmountField(m_rows[index].debit);
    const AmountReading credit = readAmountField(m_rows[index].credit);
    QuickVoucherLine& line = m_draft.lines[index];
    line.debitCents = debit.cents;
    line.creditCents = credit.cents;
    line.readable = debit.readable && credit.readable;
}

void BondScreen::readAmount()
{
    const AmountReading amount = readAmountField(m_amount);
    m_draft.amountCents = amount.cents;
    m_draft.amountReadable = amount.readable;
}

// Empties accounts, amount, note and lines but keeps the chosen kind, so the next voucher starts
// with the same one. It leaves two blank compound rows, the least that form allows, even while a
// simple kind is shown.
void BondScreen::resetForm()
{
    m_draft.from.reset();
    m_draft.to.reset();
    m_from->setValue(std::nullopt);
    m_to->setValue(std::nullopt);
    m_amount->setValue(0);
    // Called directly because a field that already shows the value need not report a change, and
    // the draft would then keep an earlier amount or an unreadable mark.
    readAmount();
    m_note->clear();
    for (const Row& row : m_rows) delete row.widget;
    m_rows.clear();
    // Rows and draft lines are both emptied before new ones are appended, so the two lists start
    // again at the same index.
    m_draft.lines.clear();
    appendRow();
    appendRow();
}

// Redraws everything that follows from the draft, the saving state and the last error. It changes
// none of these, so it can be called after any edit, and an edit that does not call it leaves the
// buttons and the preview out of date.
void BondScreen::refresh()
{
    const QuickVoucherTexts& s = words();
    const bool compound = m_draft.definition().isCompound();
    const bool editable = !m_saving;
    m_from->setEnabled(editable);
    m_to->setEnabled(editable);
    m_amount->setEnabled(editable);
    m_note->setEnabled(editable);
    m_addLine->setEnabled(editable);
    // With two rows left the remove buttons are disabled, matching the limit in
    // removeCompoundLine, and their tooltip gives the reason.
    const bool many = m_rows.size() > 2;
    for (const Row& row : m_rows) {
        row.picker->setEnabled(editable);
        row.debit->setEnabled(editable);
        row.credit->setEnabled(editable);
        row.remove->setEnabled(editable && many);
        row.remove->setToolTip(many ? s.removeLine() : s.twoLinesAtLeast());
    }

    showFieldError(m_amountFault, amountFault(m_amount));
    // The first fault wins, going down the rows and taking debit before credit.
    QString lineFault;
    for (const Row& row : m_rows)
        for (const NumberField* field : {row.debit, row.credit})
            if (lineFault.isEmpty()) lineFault = amountFault(field);
    showFieldError(m_linesFault, lineFault);

    const bool same = m_draft.sameAccount();
    m_sameHint->setVisible(same);
    // Gives way to the hint about the same account, because both share one place. This is only a
    // warning and has no part in canSave.
    m_balanceHint->setVisible(!same && m_draft.from && m_draft.amountCents > 0 && m_draft.amountExceedsBalance());

    m_totals->setText(isolated(s.totalsFormat().arg(twoDecimals(m_draft.totalDebitCents()),
                                                    twoDecimals(m_draft.totalCreditCents())),
                               false));
    // Balanced also requires a total above zero, so an untouched form shows a difference of 0.00
    // and not the green badge.
    if (m_draft.compoundBalanced()) {
        m_badge->setText(QStringLiteral("✓ ") + s.balanced());
        m_badge->setStyleSheet(QStringLiteral("background:#DCFCE7; color:#15803D; border-radius:10px; padding:3px 10px;"));
    } else {
        const long long delta = m_draft.deltaCents();
        // The plus is added by hand and the minus comes with the number: debits of 150.00 against
        // credits of 100.00 show +50.00, the reverse shows -50.00.
        const QString signedDelta = (delta > 0 ? QStringLiteral("+") : QString()) + twoDecimals(delta);
        m_badge->setText(QStringLiteral("⚠ ") + s.differenceFormat().arg(isolated(signedDelta, true)));
        m_badge->setStyleSheet(QStringLiteral("background:#FEE2E2; color:#B91C1C; border-radius:10px; padding:3px 10px;"));
    }

    // While a save runs, both buttons are off even though the draft is still complete.
    const bool ready = editable && m_draft.canSave();
    m_save->setEnabled(ready);
    m_savePrint->setEnabled(ready && !compound);
    // Nothing is explained while saving or when the draft is ready. Otherwise the same words go
    // under the form and into both tooltips.
    const QString reason = editable && !ready ? saveReason() : QString();
    m_saveReason->setText(reason.isEmpty() ? QString() : QStringLiteral("ⓘ  ") + reason);
    m_saveReason->setVisible(!reason.isEmpty());
    m_save->setToolTip(reason);
    m_savePrint->setToolTip(reason);
    m_save->setText(m_saving ? QStringLiteral("⏳ ") + s.savingEntry() : QStringLiteral("⚡ ") + s.saveEntry());
    m_errorBox->setVisible(!m_error.isEmpty());
    m_errorBox->setText(QStringLiteral("⛔ ") + m_error);
    refreshPreview();
}

// Rebuilds the preview from the draft: the header badge with the journal number and the time, then
// either a notice or one row for each account chosen so far.
void BondScreen::refreshPreview()
{
    const QuickVoucherTexts& s = words();
    // For display only: the poster reads the counter itself when saving, so the stored number can
    // differ from this one. If reading fails, the badge shows the # without a number and the form
    // goes on working.
    QString next;
    try {
        next = m_services.counters.getCurrentJournalEntryNo();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[voucher] Reading the journal counter failed: ") + QString::fromUtf8(e.what()));
    }
    m_previewBadge->setText(isolated(QStringLiteral("#") + next + QStringLiteral(" · ") +
                                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                     true));
    m_previewBody->setMinimumHeight(m_draft.definition().isCompound() ? 0 : m_twoLinesHeight);
    // takeAt hands over the item, so both the item and its widget are deleted here. The stretch at
    // the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_previewLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Holds the same content as the rows in plain text, filled again on every rebuild.
    m_previewTexts.clear();
    struct Shown {
        Account account;
        long long debit;
        long long credit;
        bool debitSide;  // the side the line stands on, whatever its amount reads yet
    };
    std::vector<Shown> shown;
    QString notice;
    if (m_draft.definition().isCompound()) {
        // Lines without an account are left out. A line counts as debit once its debit is above
        // zero and is shown on the credit side until then.
        for (const QuickVoucherLine& line : m_draft.lines)
            if (line.account) shown.push_back({*line.account, line.debitCents, line.creditCents, line.debitCents > 0});
        if (shown.empty()) notice = s.previewNoLines();
    } else {
        // An amount alone shows nothing yet: the notice stays until an account is chosen.
        if (!m_draft.from && !m_draft.to) notice = s.previewChoose();
        else {
            // Debit before credit, the same order in which the poster writes the two lines.
            if (m_draft.to) shown.push_back({*m_draft.to, m_draft.amountCents, 0, true});
            if (m_draft.from) shown.push_back({*m_draft.from, 0, m_draft.amountCents, false});
        }
    }
    if (!notice.isEmpty()) {
        auto* label = new QLabel(notice);
        label->setStyleSheet(QStringLiteral("color:#94A3B8; padding:8px 0;"));
        label->setAlignment(Qt::AlignCenter);
        m_previewLines->addWidget(label);
        m_previewTexts << notice;
        return;
    }
    for (const Shown& line : shown) {
        const bool debit = line.debitSide;
        const QString tag = debit ? QStringLiteral("DR") : QStringLiteral("CR");
        const QString amount = twoDecimals(debit ? line.debit : line.credit);
        const QString name = line.account.accountNo + QStringLiteral(" — ") + line.account.name;
        // Joined as tag, account and amount, for example DR|1010 — Cash|150.00. The text leaves
        // out the direction marks and the shortening that the visible row gets.
        m_previewTexts << tag + u'|' + name + u'|' + amount;
        m_previewLines->addWidget(previewRow(tag, debit ? kDebitBlue : kCreditPurple,
                                             isolated(line.account.accountNo, true) + QStringLiteral(" — ") +
                                                 line.account.name,
                                             amount));
    }
    // Takes up the spare height, so a single row stays at the top of the room kept for two.
    m_previewLines->addStretch(1);
}

// Says why text in a picker has not become an account. It is empty when an account is chosen or
// nothing but spaces is typed.
QString BondScreen::pickerFault(const AccountAutocompletePicker* picker) const
{
    const QString typed = picker->field()->text().trimmed();
    if (picker->value() || typed.isEmpty()) return {};
    const QuickVoucherTexts& s = words();
    // A heading's number is no typing slip: the heading takes no entries, its accounts do.
    for (const Account& a : m_services.ledger.accounts())
        if (a.accountNo == typed && a.isPrimary) return s.headingAccountFormat().arg(isolated(typed, true));
    return s.noAccountChosenFormat().arg(isolated(typed, true));
}

// Finds the one sentence that explains why a simple voucher cannot be saved yet. The order
// matters: text that names no account comes first, source before target, then missing accounts,
// then the amount.
QString BondScreen::saveReason() const
{
    // The compound form explains itself through its balance badge and the fault line under its
    // rows.
    if (m_draft.definition().isCompound()) return {};
    const QuickVoucherTexts& s = words();
    for (const AccountAutocompletePicker* picker : {m_from, m_to})
        if (const QString fault = pickerFault(picker); !fault.isEmpty()) return fault;
    // A blank form waits without a word; once something is in it, it says what is missing.
    const bool begun = m_draft.from || m_draft.to || (!m_amount->text().trimmed().isEmpty() && m_amount->value() != 0.0);
    if (!begun) return {};
    if (!m_draft.from || !m_draft.to) return s.chooseBothAccounts();
    // The same account twice and an amount that does not read have their own words.
    if (m_draft.sameAccount() || !m_draft.amountReadable) return {};
    if (m_draft.amountCents <= 0) return s.enterAmountToSave();
    return {};
}

// Puts a refusal into the page's words. The reasons sent with DocumentNotPosted are fixed English
// texts, so a general sentence replaces them; other codes, such as an account used twice, go
// through the shared texts.
QString BondScreen::refusalWords(const Refusal& refusal) const
{
    switch (refusal.code) {
    case RefusalCode::MissingRole:
        return RefusalTexts::arabic().actionNotPermitted();
    case RefusalCode::DocumentNotPosted:
        return words().saveFailed();
    default:
        return refusalText(refusal, RefusalTexts::arabic());
    }
}

// Posts the draft and then either resets the form or shows why nothing was stored. After a refusal
// or an exception the entered values stay, so the user can correct them and save again.
void BondScreen::save(bool print)
{
    // Ignores a second call while one is running, so one voucher is not posted twice.
    if (m_saving) return;
    m_saving = true;
    m_error.clear();
    refresh();
    const QuickVoucherTexts& s = words();
    const std::optional<User>& user = app().user();
    if (!user) {
        m_error = s.noUser();
    } else {
        // A copy, because resetForm empties m_draft. The note goes in only now, since the field
        // does not write to the draft while it is typed.
        QuickVoucherDraft draft = m_draft;
        draft.note = m_note->toPlainText();
        // Three endings are told apart: empty after an exception, whose message is already set, a
        // refusal, or the stored entry.
        std::optional<Outcome<JournalEntry>> stored;
        try {
            stored = m_poster.post(*user, draft);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("[voucher] Saving the entry failed: ") + QString::fromUtf8(e.what()));
            m_error = s.errorSavingData();
        }
        if (stored && !*stored) {
            // Only the first refusal is shown.
            m_error = refusalWords(stored->refusals().front());
        } else if (stored) {
            const JournalEntry& entry = **stored;
            // Stored: from here on the form starts afresh whatever printing meets.
            if (print && !draft.definition().isCompound()) {
                const int ticket = m_services.printing.printVoucher(QuickVoucherPoster::voucherFor(entry, draft),
                                                                    shopPrintSetup(app(), m_services.printers));
                // The ticket ties the coming print result to this serial number. No success
                // message is shown here: printEnded gives it, so the user gets one message that
                // covers both saving and printing.
                m_printing.insert(ticket, entry.serialNo);
            } else {
                FloatingMessage::show(this, s.savedFormat().arg(entry.serialNo), FloatingMessage::Kind::Success);
            }
            resetForm();
            // The posting has moved balances, so the lists are read again before the next voucher
            // is entered.
            reloadAccounts();
        }
    }
    // Cleared before the last refresh, which opens the fields again and puts the normal text back
    // on the button. Every path above must reach this line, or the page would stay locked.
    m_saving = false;
    refresh();
}

// Reports the end of a print job started here. The entry is already stored by then, so a failed
// print is announced as saved but not printed.
void BondScreen::printEnded(const PrintJobResult& result)
{
    const auto it = m_printing.constFind(result.ticket);
    // Results for tickets this page did not record are ignored.
    if (it == m_printing.constEnd()) return;
    // Copied before the erase, which makes the iterator invalid.
    const QString serial = *it;
    m_printing.erase(it);
    const QuickVoucherTexts& s = words();
    if (result.printed) FloatingMessage::show(this, s.savedFormat().arg(serial), FloatingMessage::Kind::Success);
    else FloatingMessage::show(this, s.savedPrintFailedFormat().arg(serial), FloatingMessage::Kind::Error);
}

}  // namespace korval
