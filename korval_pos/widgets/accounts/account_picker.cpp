/*
 * Runs a search field with a floating list of accounts under it. Typing and focus go through
 * runQuery, which refills m_suggestions from the owner's accounts, and then through open, which
 * draws, places and shows the list. A clicked row or Enter goes to select, which stores the
 * choice, closes the list and emits changed last. m_highlighted, the rows of the list and
 * m_suggestions share one index, so a new query also resets the highlight. The event filter stays
 * on the field for the picker's life, but on the application just between open and close, where it
 * notices presses outside.
 */
#include "korval_pos/widgets/accounts/account_picker.h"

#include "korval_pos/l10n/quick_voucher_texts.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/l10n/bidi_isolate.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

const QuickVoucherTexts& pickerTexts() { return QuickVoucherTexts::arabic(); }

// Compares by id alone, so the same account with a new balance still counts as the same choice. An
// account without an id compares equal to no account.
bool hasId(const std::optional<Account>& a, const std::optional<Account>& b)
{
    return (a ? a->id : std::nullopt) == (b ? b->id : std::nullopt);
}

}  // namespace

AccountAutocompletePicker::AccountAutocompletePicker(QWidget* parent) : QWidget(parent)
{
    const QuickVoucherTexts& s = pickerTexts();
    m_label = new QLabel(this);
    m_label->setVisible(false);
    m_label->setStyleSheet(QStringLiteral("color:#475569; font-size:12px;"));
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(s.pickerHint());
    m_field->setMinimumHeight(40);
    m_field->setStyleSheet(QStringLiteral("QLineEdit{background:#F1F5F9; border:1px solid #E2E8F0; border-radius:8px;"
                                          "padding:0 10px;} QLineEdit:focus{border-color:#3B82F6;}"));
    m_clear = new QToolButton(this);
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setAutoRaise(true);
    m_clear->setStyleSheet(theme::clearButtonStyle());
    m_clear->setVisible(false);
    m_chip = new QLabel(this);
    m_chip->setVisible(false);
    m_chip->setStyleSheet(QStringLiteral("background:#ECFDF5; color:#047857; border-radius:8px; padding:2px 8px;"
                                         "font-size:12px;"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* mark = new QLabel(QStringLiteral("🔍"), this);
    mark->setStyleSheet(QStringLiteral("color:#64748B;"));
    row->addWidget(mark);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_label);
    column->addLayout(row);
    column->addWidget(m_chip, 0, Qt::AlignLeading);

    // A plain child widget and not a popup window, so it takes no keyboard focus from the field
    // when shown. open moves it to the top-level window.
    m_popup = new QFrame(this, Qt::Widget);
    m_popup->setObjectName(QStringLiteral("accountPickerList"));
    m_popup->setStyleSheet(QStringLiteral("#accountPickerList{background:white; border:1px solid #CBD5E1;"
                                          "border-radius:10px;}"));
    m_list = new QListWidget(m_popup);
    // Without focus on the list, a click on a row leaves the keyboard with the field, where the
    // event filter reads the keys.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListWidget{background:transparent;} QListWidget::item{padding:6px 8px;"
                                         "color:#0F172A;} QListWidget::item:selected{background:#DBEAFE;}"));
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(4, 4, 4, 4);
    popupLayout->addWidget(m_list);
    m_popup->hide();

    m_field->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText, so select and setValue can
    // fill the field without opening the list. The first edit that departs from the choice's label
    // drops the choice, but the typed text stays as the query.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_value && displayLabel(*m_value) != text) drop();
        runQuery(text);
        open();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        drop();
        m_field->clear();
        // clear emits no textEdited, so the query is run again by hand.
        runQuery(QString());
        m_field->setFocus();
    });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        // The "no match" row has no suggestion behind it; the range check keeps it from being read
        // as one.
        if (row >= 0 && row < static_cast<int>(m_suggestions.size())) select(m_suggestions[row]);
    });
}

// open moves the popup to the window and close merely hides it there, so it is no longer a child
// that goes with the picker. If the window has destroyed it first, the QPointer is null and the
// delete does nothing.
AccountAutocompletePicker::~AccountAutocompletePicker()
{
    qApp->removeEventFilter(this);
    // The list may live on the window while open.
    delete m_popup.data();
}

// The handlers also compare the field's text with this string to tell a shown choice from a typed
// query, so a choice has to be put in the field in exactly this form.
QString AccountAutocompletePicker::displayLabel(const Account& account)
{
    return account.accountNo + QStringLiteral(" — ") + account.name;
}

QString AccountAutocompletePicker::balanceText(double balance) { return QString::number(balance, 'f', 2); }

// An account lands in one group at most, the number prefix being tried first. The query "12" over
// 125 "Customers", 300 "Store 12" and 1201 "Cash" gives 125, 1201, 300. The limit is applied after
// the groups are joined, so names get the places that numbers leave. An empty query puts the
// accounts in the first group and so keeps their order; a limit of zero or less gives nothing.
std::vector<Account> AccountAutocompletePicker::matches(const std::vector<Account>& accounts, const QStringList& subTypes,
                                                        const QString& text, int limit)
{
    const QString query = text.trimmed().toLower();
    std::vector<Account> byNumber;
    std::vector<Account> byName;
    for (const Account& a : accounts) {
        if (!subTypes.isEmpty() && !subTypes.contains(a.subType, Qt::CaseSensitive)) continue;
        if (query.isEmpty() || a.accountNo.startsWith(query)) byNumber.push_back(a);
        else if (a.name.toLower().contains(query)) byName.push_back(a);
    }
    byNumber.insert(byNumber.end(), byName.begin(), byName.end());
    if (static_cast<int>(byNumber.size()) > limit) byNumber.resize(std::max(limit, 0));
    return byNumber;
}

// The same test as the filter in matches. The two must stay alike, or the picker could keep a
// choice that its list would not offer.
bool AccountAutocompletePicker::fits(const Account& account) const
{
    return m_subTypes.isEmpty() || m_subTypes.contains(account.subType, Qt::CaseSensitive);
}

void AccountAutocompletePicker::setAccounts(std::vector<Account> accounts)
{
    // Taken before the move below, which replaces the old list and empties the new one.
    const bool resized = accounts.size() != m_accounts.size();
    m_accounts = std::move(accounts);
    if (m_value) {
        // The chosen account as the new list has it (its balance moves with postings).
        for (const Account& a : m_accounts)
            if (a.id == m_value->id) m_value = a;
        showValue();
    }
    if (resized && m_value && !fits(*m_value)) drop();
    // m_suggestions holds copies, so an open list has to be queried again to show the new names
    // and balances.
    if (isOpen()) runQuery(m_field->text());
}

void AccountAutocompletePicker::setAllowedSubTypes(const QStringList& subTypes)
{
    if (subTypes == m_subTypes) return;
    m_subTypes = subTypes;
    if (m_value && !fits(*m_value)) {
        drop();
        m_field->clear();
    }
}

// Emits nothing, so the owner can call it from its own handler of changed without a loop. The text
// is rewritten when the id differs: passing no account while none is chosen leaves a half-typed
// query alone, and passing the same account with a new balance updates just the chip.
void AccountAutocompletePicker::setValue(const std::optional<Account>& account)
{
    const bool other = !hasId(account, m_value);
    m_value = account;
    if (other) m_field->setText(m_value ? displayLabel(*m_value) : QString());
    showValue();
}

void AccountAutocompletePicker::setShowBalance(bool on)
{
    m_showBalance = on;
    // The balance keeps its line while no account is chosen: a form under the picker
    // stays where it is when one is.
    QSizePolicy policy = m_chip->sizePolicy();
    policy.setRetainSizeWhenHidden(on);
    m_chip->setSizePolicy(policy);
    m_chip->ensurePolished();  // its kept room is the styled chip's, before it is first shown
    showValue();
}

void AccountAutocompletePicker::setLabel(const QString& label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
}

// Without a choice the chip still gets the text for 0.00, so the room it keeps while hidden is
// measured from a real line.
void AccountAutocompletePicker::showValue()
{
    m_clear->setVisible(m_value.has_value());
    m_chip->setVisible(m_value && m_showBalance);
    m_chip->setText(pickerTexts().pickerBalance() + isolated(balanceText(m_value ? m_value->balance : 0), true));
}

// Announces a lost choice once; further typing finds nothing to drop. The field's text is left to
// the caller, since a typed query must survive while the clear button empties it.
void AccountAutocompletePicker::drop()
{
    if (!m_value) return;
    m_value.reset();
    showValue();
    emit changed(std::nullopt);
}

// The list is closed before changed goes out. A handler that answers with setAccounts then runs no
// new query, which would replace m_suggestions while `account` may still refer into it.
void AccountAutocompletePicker::select(const Account& account)
{
    m_value = account;
    m_field->setText(displayLabel(account));
    showValue();
    // Opening depends on FocusIn, so the field must lose focus here for a later click on it to
    // open the list again.
    m_field->clearFocus();
    close();
    emit changed(account);
}

// The highlight returns to 0 because the old row may lie beyond the new suggestions. With no
// suggestions even 0 is out of range, so users of the index check for an empty list first.
void AccountAutocompletePicker::runQuery(const QString& text)
{
    m_suggestions = matches(m_accounts, m_subTypes, text, m_maxSuggestions);
    m_highlighted = 0;
    if (isOpen()) redraw();
}

QStringList AccountAutocompletePicker::shownTexts() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) out << m_list->item(i)->text();
    return out;
}

bool AccountAutocompletePicker::isOpen() const { return m_popup && m_popup->isVisible(); }

// Callers run the query first, as this draws whatever m_suggestions holds. On the window the list
// is not clipped to the picker's own area. setParent hides a widget, so show has to follow it.
// Repeated calls while typing are fine: Qt does not install the same filter twice.
void AccountAutocompletePicker::open()
{
    if (!m_popup || !isEnabled()) return;
    QWidget* host = window();
    if (m_popup->parentWidget() != host) {
        m_popup->setParent(host);
        // Once on the window the list no longer inherits the picker's direction, so it is handed
        // over.
        m_popup->setLayoutDirection(layoutDirection());
    }
    redraw();
    m_popup->show();
    m_popup->raise();
    qApp->installEventFilter(this);
}

void AccountAutocompletePicker::close()
{
    qApp->removeEventFilter(this);
    if (m_popup) m_popup->hide();
}

// Adds one row per suggestion in the same order, which lets a row number index m_suggestions
// directly.
void AccountAutocompletePicker::redraw()
{
    m_list->clear();
    const QuickVoucherTexts& s = pickerTexts();
    if (m_suggestions.empty()) {
        auto* none = new QListWidgetItem(s.pickerNoMatch(), m_list);
        none->setFlags(Qt::NoItemFlags);
        none->setForeground(QColor(0x94, 0xA3, 0xB8));
    }
    for (const Account& a : m_suggestions) {
        QString text = isolated(a.accountNo, true) + QStringLiteral("   ") + a.name;
        if (m_showBalance) text += QStringLiteral("   ") + isolated(balanceText(a.balance), true);
        auto* item = new QListWidgetItem(text, m_list);
        item->setToolTip(displayLabel(a));
    }
    if (!m_suggestions.empty()) m_list->setCurrentRow(m_highlighted);
    place();
}

// Three suggestions give 3 * 34 + 12 = 114 pixels; eight would give 284 and are cut to 280. An
// empty result is sized for its one message row. mapTo needs the popup's parent to be an ancestor
// of the field, which holds for both the picker and its window.
void AccountAutocompletePicker::place()
{
    if (!m_popup || !m_popup->parentWidget()) return;
    const int rows = std::max<int>(1, static_cast<int>(m_suggestions.size()));
    const int height = std::min(kListMaxHeight, rows * 34 + 12);
    const QPoint top = m_field->mapTo(m_popup->parentWidget(), QPoint(0, 0));
    int x = top.x();
    // In a right-to-left page the list hangs from the field's right edge.
    if (layoutDirection() == Qt::RightToLeft) x = top.x() + m_field->width() - kListWidth;
    // In a right-to-left page a field 200 wide at x 50 gives 50 + 200 - 320 = -70, which becomes
    // 0. The inner max keeps the upper bound from falling below the lower one in a window narrower
    // than the list.
    x = std::clamp(x, 0, std::max(0, m_popup->parentWidget()->width() - kListWidth));
    m_popup->setGeometry(x, top.y() + kListTop, kListWidth, height);
}

// True means the key is used up and does not reach the field. The highlight stops at both ends
// instead of wrapping, and a held key moves it one row because repeats are passed on.
bool AccountAutocompletePicker::handleKey(QKeyEvent* event)
{
    if (event->isAutoRepeat() || m_suggestions.empty()) return false;
    const int last = static_cast<int>(m_suggestions.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Down:
        m_highlighted = std::min(m_highlighted + 1, last);
        if (isOpen()) m_list->setCurrentRow(m_highlighted);
        return true;
    case Qt::Key_Up:
        m_highlighted = std::max(m_highlighted - 1, 0);
        if (isOpen()) m_list->setCurrentRow(m_highlighted);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        select(m_suggestions[m_highlighted]);
        return true;
    case Qt::Key_Escape:
        m_field->clearFocus();
        close();
        return true;
    default:
        return false;
    }
}

// While the list is open, an event for the field can come here twice, through the application's
// filter and then the field's own. Returning true for a handled key ends it at the first pass, so
// Down moves one row and not two.
bool AccountAutocompletePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
        if (event->type() == QEvent::FocusIn) {
            // A field showing its choice lists as for an empty query, not for its own label.
            const bool showsChoice = m_value && m_field->text() == displayLabel(*m_value);
            runQuery(showsChoice ? QString() : m_field->text());
            open();
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && isOpen()) {
        // A mouse press is also delivered to the QWindow, which is not a QWidget; the null target
        // keeps that delivery from closing the list. The popup is tested apart from the picker
        // because it is no longer its child.
        auto* target = qobject_cast<QWidget*>(watched);
        const bool inside = target && (target == this || isAncestorOf(target) || target == m_popup.data() ||
                                       m_popup->isAncestorOf(target));
        if (target && !inside) {
            m_field->clearFocus();
            close();
        }
    }
    // The press is passed on, so the widget outside that was clicked still reacts to it.
    return false;
}

void AccountAutocompletePicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        m_clear->setEnabled(isEnabled());
        // The list sits on the window and is not disabled along with the picker, so it has to be
        // closed here.
        if (!isEnabled()) close();
    }
}

}  // namespace korval
