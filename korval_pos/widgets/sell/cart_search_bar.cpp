/*
 * Turns each Enter in the search field into one item, a "no results" notice or a scanned label.
 * eventFilter() catches the key and submit() empties the field and asks the lookup, first by
 * serial and then by text; found() takes the answer of either. Answers may come after further
 * typing, so found() touches the field only if it is still empty.
 */
#include "korval_pos/widgets/sell/cart_search_bar.h"

#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/sell/search_bar_parts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace korval {

CartSearchBar::CartSearchBar(ItemLookup lookup, bool withHotkeys, QWidget* parent)
    : SellSearchBar(std::move(lookup), withHotkeys, {}, parent)
{
    setObjectName(QStringLiteral("cartSearchBar"));
    connect(m_search->clearButton(), &QToolButton::clicked, this, [this] { field()->setFocus(); });
    m_search->input()->installEventFilter(this);
}

bool CartSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search->input() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A held Enter submits once; its repeats are swallowed too.
            if (!key->isAutoRepeat()) submit(m_search->text());
            return true;
        }
        if (takeLegendKey(*key)) return true;
    }
    return SellSearchBar::eventFilter(watched, event);
}

void CartSearchBar::submit(const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty()) return;
    if (isWeighedLabel(code)) {
        // A weighed label starts no lookup, so m_searching is left alone.
        m_search->input()->clear();
        emit labelScanned(code);
        return;
    }
    // The field is free for the next scan at once; the answer comes back to it.
    m_search->input()->clear();
    // Counted once per Enter, though it may take two lookups; found() counts it down.
    ++m_searching;
    QPointer<CartSearchBar> self(this);
    m_lookup.bySerial(code, [self, code](std::optional<Item> byCode) {
        // The bar may be gone when the answer comes; the QPointer is then null.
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
    // Read before the field is written to: text in it now was typed after this Enter and must
    // survive.
    const bool untouched = m_search->text().isEmpty();
    if (!item) {
        showNoResults(code);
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

}  // namespace korval
