/*
 * Lays out the common part of a sell search bar: the search field, and on request a button for the
 * keyboard shortcuts. Derived bars supply the text handler, add their own widgets to m_row and
 * call takeLegendKey from their key handling. The field takes the focus on the first show, and the
 * texts are renewed when the layout direction changes.
 */
#include "korval_pos/widgets/sell/sell_search_bar.h"

#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace korval {

SellSearchBar::SellSearchBar(ItemLookup lookup, bool withHotkeys, std::function<void(const QString&)> onTextChanged,
                             QWidget* parent)
    : QWidget(parent), m_lookup(std::move(lookup))
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_search = new AppSearchField(SellTexts::of().productSearchHint(), std::move(onTextChanged), QStringLiteral("▥"), 48, this);
    m_search->clearButton()->setToolTip(SellTexts::of().clearSearchTip());
    // The stretch of 1 gives the field the spare width; buttons added after it keep their own
    // size.
    m_row->addWidget(m_search, 1);
    if (withHotkeys) {
        m_hotkeys = new QToolButton(this);
        m_hotkeys->setObjectName(QStringLiteral("hotkeyHintButton"));
        m_hotkeys->setText(QStringLiteral("⌨"));
        m_hotkeys->setToolTip(SellTexts::of().keyboardShortcutsTip());
        m_hotkeys->setCursor(Qt::PointingHandCursor);
        m_hotkeys->setFixedSize(44, 44);
        m_hotkeys->setFocusPolicy(Qt::NoFocus);
        m_hotkeys->setStyleSheet(
            QStringLiteral("QToolButton#hotkeyHintButton { font-size: 20px; color: %1; background: white;"
                           " border: 1px solid #D5DBDA; border-radius: 22px; }"
                           "QToolButton#hotkeyHintButton:hover { background: %2; }")
                .arg(theme::css(theme::kBrand), theme::css(theme::kPrimary, 0.15)));
        connect(m_hotkeys, &QToolButton::clicked, this, &SellSearchBar::showHotkeysRequested);
        m_row->addWidget(m_hotkeys);
    }
}

QLineEdit* SellSearchBar::field() const { return m_search->input(); }
QToolButton* SellSearchBar::clearButton() const { return m_search->clearButton(); }

// Returns true when the key is used up and must not reach the field. Without the shortcuts button
// a question mark is ordinary text. Key code and text are both tested, so either one is enough to
// recognise it.
bool SellSearchBar::takeLegendKey(const QKeyEvent& key)
{
    if (m_hotkeys == nullptr || (key.key() != Qt::Key_Question && key.text() != QLatin1String("?"))) return false;
    // A held key asks for the legend once, but its repeats are still consumed so they are not
    // typed.
    if (!key.isAutoRepeat()) emit showHotkeysRequested();
    return true;
}

void SellSearchBar::showNoResults(const QString& text)
{
    FloatingMessage::show(this, SellTexts::of().noResultsFor() + text, FloatingMessage::Kind::Error, 2000);
}

void SellSearchBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show takes the focus; on later shows it stays wherever the screen has put it.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        field()->setFocus();
    }
}

void SellSearchBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange) retranslate();
    QWidget::changeEvent(event);
}

void SellSearchBar::retranslate()
{
    m_search->setHint(SellTexts::of().productSearchHint());
    m_search->clearButton()->setToolTip(SellTexts::of().clearSearchTip());
    // The button exists only if the bar was built with hotkeys.
    if (m_hotkeys != nullptr) m_hotkeys->setToolTip(SellTexts::of().keyboardShortcutsTip());
}

}  // namespace korval
