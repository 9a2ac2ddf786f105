/*
 * Builds two settings panels and the dialog that asks for a quick amount. The first panel draws a
 * card per amount the provider holds; the dialog hands back typed text, quickAmountText() makes it
 * a whole number and the provider takes it. The second offers two layouts each for selling and
 * buying. Both panels write to AppProvider and redraw on its changed signal, not after their own
 * writes. The first throws its content away each time, while the second keeps its four cards so
 * their highlight can move gradually.
 */
#include "korval_pos/screens/settings/settings_panels.h"

#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/widgets/data_guard.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/delete_alert.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/field_error.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/users/user_roles.h"
#include "korval_pos/widgets/theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace korval {

// Reads typed text under the amount rule and gives it as a whole number without grouping, or
// nothing when it can't be read. llround() takes halves away from zero, so a value of 12.4 gives
// "12" and 12.5 gives "13".
std::optional<QString> quickAmountText(const QString& typed)
{
    const NumberReading amount = readNumber(typed, NumberRule::amount());
    if (!amount.value) return std::nullopt;
    return QString::number(static_cast<qlonglong>(std::llround(*amount.value)));
}

QuickAmountDialog::QuickAmountDialog(QWidget* parent) : DialogCard(parent)
{
    const SettingsTexts& s = SettingsTexts::of();
    setObjectName(QStringLiteral("quickAmountDialog"));
    theme::styleAsCard(this);
    setFixedSize(360, 220);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    auto* title = new QLabel(s.quickActions(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(title);
    m_field = new NumberField(NumberRule::amount(), this);
    m_field->setText(QStringLiteral("0"));
    // With the 0 selected, the first digit typed replaces it.
    m_field->selectAll();
    column->addWidget(m_field);
    m_error = makeFieldError(this);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kError)));
    showNumberFaults(m_field, m_error);
    column->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(s.cancel(), this);
    m_ok = new QPushButton(s.ok(), this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    // Focus given to the dialog lands in the field, so typing can start at once.
    setFocusProxy(m_field);
    connect(m_ok, &QPushButton::clicked, this, &QuickAmountDialog::confirm);
    connect(m_field, &QLineEdit::returnPressed, this, &QuickAmountDialog::confirm);
    // Cancel passes no value, and askAmount() drops a result that isn't valid.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
}

// Closes only if quickAmountText() can read the text; otherwise the error shows and the dialog
// stays open. The text is handed over as typed, and askAmount() rounds it with the same function.
void QuickAmountDialog::confirm()
{
    if (!quickAmountText(m_field->text())) {
        // A blank field asks for an amount; a refused text keeps the field's word.
        const QString word = m_field->faultText();
        showFieldError(m_error, word.isEmpty() ? SettingsTexts::of().enterAmount() : word);
        return;
    }
    done(m_field->text());
}

QuickActionsPanel::QuickActionsPanel(AppProvider& app, ModalHost& modals, QWidget* parent)
    : QWidget(parent), m_app(app), m_modals(modals)
{
    setObjectName(QStringLiteral("quickActionsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = addScrollingBody(this, new QWidget);
    // A change reported by the provider redraws the panel, which is also how an added or removed
    // amount appears; askAmount() and askRemove() don't redraw.
    connect(&m_app, &AppProvider::changed, this, &QuickActionsPanel::rebuild);
    rebuild();
}

// False as well when nobody is signed in. It decides whether rebuild() draws the add card and is
// asked again in askAmount().
bool QuickActionsPanel::canAdd() const
{
    const std::optional<User>& user = m_app.user();
    return user && roles::isAdministrator(*user);
}

void QuickActionsPanel::rebuild()
{
    // Later: the card being clicked may be what asked for the rebuild.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // They belonged to the old content, and stay null if this drawing has no add card or no empty
    // notice.
    m_addButton = nullptr;
    m_empty = nullptr;
    const SettingsTexts& s = SettingsTexts::of();
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    if (canAdd()) {
        auto* card = new QWidget(m_content);
        card->setObjectName(QStringLiteral("panelCard"));
        theme::styleAsCard(card);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        auto* heading = new QLabel(QStringLiteral("+  ") + s.addQuickAmount(), card);
        heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        m_addButton = new QPushButton(s.add(), card);
        m_addButton->setObjectName(QStringLiteral("addQuickAmount"));
        connect(m_addButton, &QPushButton::clicked, this, &QuickActionsPanel::askAmount);
        row->addWidget(heading, 1);
        row->addWidget(m_addButton);
        column->addWidget(card);
    }

    const QStringList amounts = m_app.quicks();
    if (amounts.isEmpty()) {
        m_empty = new QLabel(QStringLiteral("∅\n") + s.noQuickAmounts(), m_content);
        m_empty->setObjectName(QStringLiteral("noQuickAmounts"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setStyleSheet(QStringLiteral("font-size: 16px; color: rgba(0,0,0,138);"));
        column->addWidget(m_empty, 1);
    } else {
        auto* grid = new QGridLayout;
        grid->setSpacing(12);
        grid->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        for (int i = 0; i < amounts.size(); ++i) {
            auto* amountCard = new QPushButton(m_content);
            amountCard->setObjectName(QStringLiteral("quickAmount"));
            // The button itself has no text, so the amount is kept as a property for amountCards()
            // to sort by.
            amountCard->setProperty("amount", amounts[i]);
            amountCard->setCursor(Qt::PointingHandCursor);
            // Its size in its own rule: the shared button rule's height would win over a fixed size.
            amountCard->setStyleSheet(QStringLiteral("QPushButton#quickAmount { background: white; border: none;"
                                                     " border-radius: 12px; padding: 0; min-width: 160px;"
                                                     " max-width: 160px; min-height: 80px; max-height: 80px; }"
                                                     "QPushButton#quickAmount:hover { background: #FFF5F5; }"));
            // A red delete mark above the amount: a plain button cannot colour part of its text.
            auto* cardColumn = new QVBoxLayout(amountCard);
            cardColumn->setContentsMargins(8, 8, 8, 8);
            cardColumn->setSpacing(2);
            auto* mark = new QLabel(QStringLiteral("🗑"), amountCard);
            mark->setAlignment(Qt::AlignCenter);
            mark->setStyleSheet(QStringLiteral("font-size: 20px; color: %1;").arg(theme::css(theme::kError)));
            auto* figure = new QLabel(amounts[i], amountCard);
            figure->setObjectName(QStringLiteral("quickAmountFigure"));
            figure->setAlignment(Qt::AlignCenter);
            // Its own colour: a label in a button takes the button's white text otherwise.
            figure->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #181D1C;"));
            // Lets the mouse through to the button beneath, so that the whole card reacts as one.
            for (QLabel* part : {mark, figure}) {
                part->setAttribute(Qt::WA_TransparentForMouseEvents);
                cardColumn->addWidget(part);
            }
            const QString amount = amounts[i];
            connect(amountCard, &QPushButton::clicked, this, [this, amount] { askRemove(amount); });
            // Fills row by row: index kColumns starts the second row at column 0.
            grid->addWidget(amountCard, i / kColumns, i % kColumns);
        }
        column->addLayout(grid);
        column->addStretch(1);
    }
    setScrollingBody(m_scroll, m_content);
}

// Sorted by number, whatever order the cards are drawn in: as text "100" would come before "20".
// Gives an empty list while there is no content.
QList<QPushButton*> QuickActionsPanel::amountCards() const
{
    QList<QPushButton*> cards;
    if (!m_content) return cards;
    for (QPushButton* b : m_content->findChildren<QPushButton*>(QStringLiteral("quickAmount"))) cards << b;
    std::sort(cards.begin(), cards.end(), [](QPushButton* a, QPushButton* b) {
        return a->property("amount").toString().toLongLong() < b->property("amount").toString().toLongLong();
    });
    return cards;
}

// The right is checked here too, so a call that doesn't come from the button is held to it as
// well. The provider gets the rounded form of the amount, and if it refuses, the reason is shown.
void QuickActionsPanel::askAmount()
{
    if (!canAdd()) return;
    m_modals.open(new QuickAmountDialog, [this](const QVariant& result) {
        if (!result.isValid()) return;
        const std::optional<QString> amount = quickAmountText(result.toString());
        if (!amount) return;
        if (const Outcome<Done> added = m_app.addQuick(*amount); !added)
            FloatingMessage::show(this, refusalText(added.refusal()), FloatingMessage::Kind::Error);
    });
}

// The alert's action holds the provider and a copy of the amount but not the panel, so it doesn't
// depend on the card that was clicked. It reports success once removeQuick() has returned.
void QuickActionsPanel::askRemove(const QString& amount)
{
    AppProvider& app = m_app;
    m_modals.open(new DeleteAlert(amount, [&app, amount] {
        app.removeQuick(amount);
        return Outcome<int>(1);
    }));
}

// Makes the cards once; rebuild() fills in texts and highlight. Their order is fixed: 0 and 1 are
// for selling, 2 and 3 for buying, and the even one of each pair is the categorized layout. The
// click handlers and rebuild() both rest on it.
ScreenLayoutPanel::ScreenLayoutPanel(AppProvider& app, QWidget* parent) : QWidget(parent), m_app(app)
{
    setObjectName(QStringLiteral("screenLayoutPanel"));
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_heading = new QLabel(body);
    m_heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(m_heading);
    m_sellHeading = new QLabel(body);
    m_buyHeading = new QLabel(body);
    for (int i = 0; i < 4; ++i) {
        m_cards[i] = new QPushButton(body);
        m_cards[i]->setObjectName(QStringLiteral("layoutCard%1").arg(i));
        m_cards[i]->setCursor(Qt::PointingHandCursor);
    }
    const auto section = [&](QLabel* heading, QPushButton* categorized, QPushButton* normal) {
        heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        column->addWidget(heading);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(categorized, 1);
        row->addWidget(normal, 1);
        column->addLayout(row);
    };
    section(m_sellHeading, m_cards[0], m_cards[1]);
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    section(m_buyHeading, m_cards[2], m_cards[3]);
    column->addStretch(1);
    addScrollingBody(this, body);

    // Clicking the active card stores the same value again.
    connect(m_cards[0], &QPushButton::clicked, this, [this] { guardData([this] { m_app.setIsCategorized(true); }); });
    connect(m_cards[1], &QPushButton::clicked, this, [this] { guardData([this] { m_app.setIsCategorized(false); }); });
    connect(m_cards[2], &QPushButton::clicked, this, [this] { guardData([this] { m_app.setIsBuyCategorized(true); }); });
    connect(m_cards[3], &QPushButton::clicked, this, [this] { guardData([this] { m_app.setIsBuyCategorized(false); }); });
    // A click stores only the choice; the highlight moves when the provider reports the change.
    connect(&m_app, &AppProvider::changed, this, &ScreenLayoutPanel::rebuild);
    rebuild();
}

// Writes all texts again, but restyles a card only where its highlight differs from its target.
// m_highlight runs from 0 (idle) to 1 (active); a negative value means not drawn yet.
void ScreenLayoutPanel::rebuild()
{
    const SettingsTexts& s = SettingsTexts::of();
    m_heading->setText(s.chooseDisplayMode());
    m_sellHeading->setText(s.sellSection());
    m_buyHeading->setText(s.buySection());
    // In the order of m_cards. Each pair holds a value and its opposite, so exactly one card per
    // section is active.
    const bool active[4] = {m_app.isCategorized(), !m_app.isCategorized(), m_app.isBuyCategorized(),
                            !m_app.isBuyCategorized()};
    for (int i = 0; i < 4; ++i) {
        const bool categorized = i % 2 == 0;
        QString text = (categorized ? QStringLiteral("▦\n") : QStringLiteral("☰\n")) +
                       (categorized ? s.categorizedLayout() : s.normalLayout()) + QLatin1Char('\n') +
                       (categorized ? s.categorizedLayoutDescription() : s.normalLayoutDescription());
        if (active[i]) text += QStringLiteral("\n✓ ") + s.activeBadge();
        m_cards[i]->setText(text);
        m_cards[i]->setProperty("active", active[i]);
        const qreal target = active[i] ? 1 : 0;
        // Spares the cards already at their target: switching the sell layout moves cards 0 and 1
        // and leaves 2 and 3 alone.
        if (m_highlight[i] == target) continue;
        // A running change is stopped first, or two animations would style the same card in turn.
        if (m_changes[i]) m_changes[i]->stop();
        // The first drawing, or one nobody sees, lands at once.
        if (m_highlight[i] < 0 || !m_cards[i]->isVisible()) {
            styleCard(i, target);
            continue;
        }
        // Starts from the present highlight, not from an end: a card turned back at 0.4 goes from
        // 0.4 to its new target without a jump.
        m_changes[i] = animateValue(m_cards[i], kChangeMs, m_highlight[i], target, QEasingCurve::InOutQuad,
                                    [this, i](qreal t) { styleCard(i, t); });
    }
}

// Draws a card at point t between idle and active. It stores t in m_highlight, so an interrupted
// animation leaves its last point for rebuild() to go on from.
void ScreenLayoutPanel::styleCard(int index, qreal t)
{
    m_highlight[index] = t;
    const QColor text = mixColours(QColor(0x21, 0x21, 0x21), QColor(0x0D, 0x47, 0xA1), t);
    // The height in the rule itself: the shared button rule's would win over a minimum
    // set on the widget and cut the "Active" line of a card that has just been chosen.
    m_cards[index]->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: %2px solid %3;"
                                                 " border-radius: 16px; color: %4; min-height: 140px; }")
                                      .arg(mixColours(Qt::white, QColor(0xE3, 0xF2, 0xFD), t).name())
                                      .arg(t >= 0.5 ? 2 : 1)
                                      .arg(mixColours(QColor(0xDD, 0xDD, 0xDD), QColor(0x19, 0x76, 0xD2), t).name(),
                                           text.name()));
}

}  // namespace korval
