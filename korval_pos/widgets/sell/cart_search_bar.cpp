#include "korval_pos/widgets/sell/cart_search_bar.h"

#include "korval_pos/l10n/strings.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/sell/search_bar_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace korval {

CartSearchBar::CartSearchBar(ItemLookup lookup, bool withHotkeys, QWidget* parent)
    : QWidget(parent), m_lookup(std::move(lookup))
{
    setObjectName(QStringLiteral("cartSearchBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_search = new AppSearchField(S::of().productSearchHint(), {}, QStringLiteral("▥"), 48, this);
    markHandlesCodes(m_search->input());
    m_search->clearButton()->setToolTip(S::of().clearSearchTip());
    connect(m_search->clearButton(), &QToolButton::clicked, this, [this] { field()->setFocus(); });
    row->addWidget(m_search, 1);
    if (withHotkeys) {
        m_hotkeys = makeHotkeyButton(this);
        connect(m_hotkeys, &QToolButton::clicked, this, &CartSearchBar::showHotkeysRequested);
        row->addWidget(m_hotkeys);
    }
    m_search->input()->installEventFilter(this);
}

QLineEdit* CartSearchBar::field() const { return m_search->input(); }
QToolButton* CartSearchBar::clearButton() const { return m_search->clearButton(); }

bool CartSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search->input() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!key->isAutoRepeat()) submit(m_search->text());
            return true;
        }
        if (m_hotkeys != nullptr && isLegendKey(*key)) {
            if (!key->isAutoRepeat()) emit showHotkeysRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CartSearchBar::submit(const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty()) return;
    if (isWeighedLabel(code)) {
        m_search->input()->clear();
        emit labelScanned(code);
        return;
    }
    // The field is free for the next scan at once; the answer comes back to it.
    m_search->input()->clear();
    ++m_searching;
    QPointer<CartSearchBar> self(this);
    m_lookup.bySerial(code, [self, code](std::optional<Item> byCode) {
        if (!self) return;
        if (byCode) {
            self->found(code, byCode);
            return;
        }
        self->m_lookup.byText(code, 1, [self, code](std::vector<Item> list) {
            if (!self) return;
            self->found(code, list.empty() ? std::nullopt : std::optional<Item>(list.front()));
        });
    });
}

void CartSearchBar::found(const QString& code, const std::optional<Item>& item)
{
    m_searching = std::max(0, m_searching - 1);
    const bool untouched = m_search->text().isEmpty();
    if (!item) {
        showNoResults(this, code);
        // Back in the field, selected: the next scan or keystroke replaces it.
        if (untouched) {
            m_search->setText(code);
            m_search->input()->selectAll();
        }
        return;
    }
    if (untouched) field()->setFocus();
    emit itemChosen(*item);
}

void CartSearchBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        field()->setFocus();
    }
}

void CartSearchBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        m_search->setHint(S::of().productSearchHint());
        m_search->clearButton()->setToolTip(S::of().clearSearchTip());
        if (m_hotkeys != nullptr) m_hotkeys->setToolTip(S::of().keyboardShortcutsTip());
    }
    QWidget::changeEvent(event);
}

}  // namespace korval
