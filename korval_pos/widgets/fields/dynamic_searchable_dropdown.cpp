/*
 * Offers the caller's records in a floating list that follows the text of a field. Typing restarts
 * a timer; its timeout runs the caller's match function into m_filtered, and the list's rows,
 * height and side are worked out from that. Focus, a press on the field, the Down key or a
 * finished search opens the list, and open refuses while m_filtered is empty. A click on a row and
 * Enter both end in pick, which reports the record's position. The list sits in a layer that is a
 * child of the window, not of this widget, so open, close and the destructor manage its lifetime
 * by hand.
 */
#include "korval_pos/widgets/fields/dynamic_searchable_dropdown.h"

#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// Takes the clicks beside the list. A press on the list itself (a row, the band) that
// its widgets left unanswered is the list's: it closes nothing, so its release can pick.
class ClickLayer : public QWidget {
public:
    ClickLayer(QWidget* parent, std::function<void()> onClick) : QWidget(parent), m_onClick(std::move(onClick)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // An accepted press goes no further up, so the window under the layer does not react to
        // it.
        event->accept();
        // The list is a direct child of the layer, so its geometry and the event's position share
        // the same coordinates.
        const QWidget* list = findChild<QWidget*>(QStringLiteral("dropdownList"), Qt::FindDirectChildrenOnly);
        if (list && list->geometry().contains(event->position().toPoint())) return;
        if (m_onClick) m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

// The display text with the first case-insensitive occurrence of the query in bold on
// a light tint.
QString highlightedHtml(const QString& text, const QString& query)
{
    // An empty query would be found at position 0, so it is turned into "not found" here.
    const int at = query.isEmpty() ? -1 : text.indexOf(query, 0, Qt::CaseInsensitive);
    if (at < 0) return text.toHtmlEscaped();
    // "bl" in "Table" is found at 2 and splits the text into "Ta", "bl" and "e". The parts are
    // escaped after the split, so the positions still fit and markup characters in a record show
    // as plain text.
    return text.left(at).toHtmlEscaped() + QStringLiteral("<span style=\"font-weight:bold; background:%1;\">").arg(theme::css(theme::kPrimary, 0.2)) +
           text.mid(at, query.size()).toHtmlEscaped() + QStringLiteral("</span>") + text.mid(at + query.size()).toHtmlEscaped();
}

}  // namespace

DynamicSearchableDropdown::DynamicSearchableDropdown(Items items, std::optional<int> selected,
                                                     std::function<void(int)> onChanged, std::function<void()> onCleared,
                                                     const QString& hint, const QString& label,
                                                     const QString& prefixIcon, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_selected(selected), m_onChanged(std::move(onChanged)),
      m_onCleared(std::move(onCleared))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_label = new QLabel(label, this);
    m_label->setVisible(!label.isEmpty());
    column->addWidget(m_label);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("dropdownBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#dropdownBox { border: 1px solid #BDBDBD; border-radius: 8px; background: white; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 0, 4, 0);
    if (!prefixIcon.isEmpty()) row->addWidget(new QLabel(prefixIcon, box));
    m_field = new QLineEdit(box);
    m_field->setPlaceholderText(hint);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    m_field->setMinimumHeight(40);
    m_clear = new QToolButton(box);
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setAutoRaise(true);
    m_clear->setStyleSheet(theme::clearButtonStyle());
    // A click on the button leaves the focus in the field; losing it would start the delayed
    // close.
    m_clear->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    column->addWidget(box);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchDelayMs);
    // When the list is already open, search refreshes it in place, even down to no matches. A
    // closed list opens only if something matched.
    connect(m_searchTimer, &QTimer::timeout, this, [this] {
        search();
        if (!m_open && !m_filtered.isEmpty()) open();
    });
    // Only typing searches; text set by the drop-down itself (textEdited is not emitted).
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_searchTimer->start(); });
    // Unlike textEdited, this also fires for setText, so the button follows picks and selections
    // set by the owner.
    connect(m_field, &QLineEdit::textChanged, this, [this] { refreshClearButton(); });
    connect(m_clear, &QToolButton::clicked, this, [this] { clearSelection(); });
    m_field->installEventFilter(this);

    // Until the first search the list offers the records as given, whatever the match
    // rule makes of an empty query.
    for (int i = 0; i < m_items.count; ++i) m_filtered << i;
    QTimer::singleShot(0, this, [this] { showSelection(); });
    showSelection();
}

// The layer belongs to the window and would outlive this widget. A layer that is fading out is no
// longer in m_layer and deletes itself.
DynamicSearchableDropdown::~DynamicSearchableDropdown() { delete m_layer; }

// An open list is rebuilt at once, without the typing delay; a closed one stays closed.
void DynamicSearchableDropdown::setItems(Items items)
{
    m_items = std::move(items);
    search();
}

void DynamicSearchableDropdown::setSelected(std::optional<int> selected)
{
    // Setting the same selection again must not overwrite what the user is typing.
    if (selected == m_selected) return;
    m_selected = selected;
    showSelection();
}

void DynamicSearchableDropdown::showSelection()
{
    // With 3 records the positions 0 to 2 are valid. Any other selection, or a missing display
    // function, leaves the field empty.
    const bool valid = m_selected && m_items.display && *m_selected >= 0 && *m_selected < m_items.count;
    m_field->setText(valid ? m_items.display(*m_selected) : QString());
    refreshClearButton();
}

// A selection keeps the button visible even when the field is empty, so it can still be cleared.
void DynamicSearchableDropdown::refreshClearButton() { m_clear->setVisible(!m_field->text().isEmpty() || m_selected); }

void DynamicSearchableDropdown::search()
{
    // The query is passed as typed, blanks included. Without a match function nothing is offered.
    m_filtered = m_items.match ? m_items.match(m_field->text()) : QList<int>{};
    // The number of matches changes the list's height, and with it perhaps the side it opens on.
    if (m_open) {
        rebuildList();
        position();
    }
}

int DynamicSearchableDropdown::estimatedHeight() const
{
    if (m_filtered.isEmpty()) return 80;
    const int count = static_cast<int>(m_filtered.size());
    // The 16 are the layout's top and bottom margins, and the 32 added below is the height of the
    // "+n more" line. Three matches give 3 * 48 + 16 = 160; five give 256, which the cap cuts to
    // 240.
    int height = std::min(count, kListLimit) * kRowHeight + 16;
    if (count > kListLimit) height += 32;
    return std::min(height, 240);
}

void DynamicSearchableDropdown::open()
{
    if (m_open || m_filtered.isEmpty()) return;
    QWidget* top = window();
    // A drop-down that is itself the window has no parent area to float the list over.
    if (!top || top == this) return;
    delete m_layer;
    // Losing the focus here also starts the delayed close in eventFilter, which then finds the
    // list closed and does nothing.
    m_layer = new ClickLayer(top, [this] {
        m_field->clearFocus();
        close();
    });
    // The layer covers the whole window so that a click anywhere beside the list reaches it.
    m_layer->setGeometry(top->rect());
    m_list = new QWidget(m_layer);
    m_list->setObjectName(QStringLiteral("dropdownList"));
    m_list->setAttribute(Qt::WA_StyledBackground);
    m_list->setStyleSheet(QStringLiteral("#dropdownList { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 8, 0, 8);
    m_listLayout->setSpacing(0);
    m_open = true;
    m_highlighted = -1;
    rebuildList();
    position();
    // A child added to a window already on screen stays hidden until it is shown.
    m_layer->show();
    m_layer->raise();
    TransformFadeEffect* effect = transformFade(m_list);
    // The list starts a tenth of its height nearer the field and slides away from it: 160 high and
    // below the field, it starts 16 higher. This reads m_above, so position has to run first.
    const qreal slide = (m_above ? 1 : -1) * 0.1 * estimatedHeight();
    QPointer<QWidget> list(m_list);
    animateValue(m_list, kAnimationMs, 0, 1, QEasingCurve::OutCubic, [effect, slide](qreal t) {
        effect->setOpacity(t);
        effect->setOffset(QPointF(0, slide * (1 - t)));
    });
}

void DynamicSearchableDropdown::close()
{
    if (!m_open) return;
    m_open = false;
    m_highlighted = -1;
    // The members let go of the layer before the fade starts, so the list can be opened again
    // meanwhile with a layer of its own.
    QWidget* layer = m_layer;
    m_layer = nullptr;
    m_list = nullptr;
    m_rows.clear();
    m_more = nullptr;
    // The list fades out, then the layer goes.
    layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    QWidget* list = layer->findChild<QWidget*>(QStringLiteral("dropdownList"));
    if (!list) {
        layer->deleteLater();
        return;
    }
    TransformFadeEffect* effect = transformFade(list);
    // Starting from the effect's present opacity avoids a jump when the list closes before it has
    // fully appeared.
    auto* fade = animateValue(list, kAnimationMs, effect->opacity(), 0, QEasingCurve::OutCubic,
                              [effect](qreal t) { effect->setOpacity(t); });
    // The layer is the parent of the list being faded, so it is released only once the animation
    // object is gone.
    connect(fade, &QObject::destroyed, layer, [layer] { layer->deleteLater(); });
}

void DynamicSearchableDropdown::rebuildList()
{
    if (!m_list) return;
    // Deleting a widget also takes it out of the layout, so the loop below only meets items that
    // are left over.
    for (QWidget* r : m_rows) delete r;
    m_rows.clear();
    delete m_more;
    m_more = nullptr;
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_filtered.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("⌀  No results found"), m_list);
        none->setAlignment(Qt::AlignCenter);
        // The different object name keeps this label out of highlighting, while its place in
        // m_rows lets shownTexts report it.
        none->setObjectName(QStringLiteral("noResults"));
        m_listLayout->addWidget(none);
        m_rows.push_back(none);
        return;
    }
    const QString query = m_field->text();
    const int shown = std::min(static_cast<int>(m_filtered.size()), kListLimit);
    for (int i = 0; i < shown; ++i) {
        const int record = m_filtered[i];
        // The builder may return null for a record, which then gets the default row.
        QWidget* custom = m_items.itemBuilder ? m_items.itemBuilder(record) : nullptr;
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("dropdownRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setAttribute(Qt::WA_Hover);
        row->setFixedHeight(kRowHeight);
        // "record" is the position in the caller's list and "rowIndex" the place among the rows
        // shown. With matches 4 and 7, the second row has rowIndex 1 and record 7.
        row->setProperty("record", record);
        row->setProperty("rowIndex", i);
        row->setProperty("plainText", m_items.display ? m_items.display(record) : QString());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 0, 12, 0);
        if (custom) {
            // The row becomes the owner of the custom view, which is deleted with it on the next
            // rebuild.
            custom->setParent(row);
            line->addWidget(custom, 1);
        } else {
            auto* text = new QLabel(highlightedHtml(row->property("plainText").toString(), query), row);
            text->setTextFormat(Qt::RichText);
            line->addWidget(text, 1);
            if (m_selected == record) {
                auto* check = new QLabel(QStringLiteral("✓"), row);
                check->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::kPrimary)));
                line->addWidget(check);
            }
        }
        // The row is the one target of a click: what it shows (a rich-text label takes
        // the clicks on its text for links) leaves press and release to it.
        for (QWidget* part : row->findChildren<QWidget*>()) part->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->installEventFilter(this);
        m_listLayout->addWidget(row);
        m_rows.push_back(row);
    }
    if (m_filtered.size() > kListLimit) {
        // Eight matches show five rows and "+3 more".
        m_more = new QLabel(QStringLiteral("+%1 more").arg(m_filtered.size() - kListLimit), m_list);
        m_more->setAlignment(Qt::AlignCenter);
        m_more->setFixedHeight(32);
        m_more->setStyleSheet(QStringLiteral("color: grey; background: #F5F5F5;"));
        // The line goes at the end away from the field, so it depends on m_above; position
        // rebuilds the list when the side changes.
        if (m_above)
            m_listLayout->insertWidget(0, m_more);
        else
            m_listLayout->addWidget(m_more);
    }
    // A highlight on row 4 moves to row 1 when only two rows are left; -1, for none, stays -1.
    setHighlighted(std::min(m_highlighted, shown - 1));
}

void DynamicSearchableDropdown::position()
{
    if (!m_layer || !m_list) return;
    QWidget* top = m_layer->parentWidget();
    const QPoint fieldTop = mapTo(top, QPoint(0, 0));
    const int fieldHeight = height() > 0 ? height() : 56;
    const int width = this->width() > 0 ? this->width() : 200;
    const int estimated = estimatedHeight();
    const int below = top->height() - fieldTop.y() - fieldHeight - 16;
    const int above = fieldTop.y() - 16;
    const bool wasAbove = m_above;
    // A field in the lower half of the window (a cart's customer, a purchase's supplier)
    // opens upwards whenever the list fits there, so that it never covers the buttons
    // beneath the field; otherwise it opens below unless only above it fits.
    const bool lowerHalf = fieldTop.y() + fieldHeight / 2 > top->height() / 2;
    // In a window 800 high, a field at y 450 and 56 high has 278 free below and 434 above. A list
    // of 240 would fit on both sides, but the field's middle, 478, is past 400, so it opens above,
    // at 450 - 240 - 8 = 202.
    m_above = estimated <= above && (estimated > below || lowerHalf);
    // Only the "+n more" line depends on the side. rebuildList does not call position, so this
    // cannot loop.
    if (wasAbove != m_above && m_more) rebuildList();
    m_layer->setGeometry(top->rect());
    const int y = m_above ? fieldTop.y() - estimated - 8 : fieldTop.y() + fieldHeight + 8;
    m_list->setGeometry(fieldTop.x(), y, width, estimated);
    m_layer->raise();
}

void DynamicSearchableDropdown::setHighlighted(int row)
{
    m_highlighted = row;
    for (QWidget* r : m_rows) {
        if (r->objectName() != QLatin1String("dropdownRow")) continue;
        // A row of -1 equals no rowIndex and so clears the highlight.
        const bool on = r->property("rowIndex").toInt() == row;
        r->setStyleSheet(on ? QStringLiteral("#dropdownRow { background: %1; }").arg(theme::css(theme::kPrimary, 0.12))
                            : QStringLiteral("#dropdownRow { background: transparent; border-bottom: 1px solid #EEEEEE; }"));
    }
}

void DynamicSearchableDropdown::pick(int record)
{
    // A search still waiting from the last keystroke would open the list again after the pick.
    m_searchTimer->stop();
    m_field->setText(m_items.display ? m_items.display(record) : QString());
    // m_selected is not changed here: the owner decides and passes the new selection to
    // setSelected, which also moves the tick.
    if (m_onChanged) m_onChanged(record);
    m_field->clearFocus();
    close();
}

void DynamicSearchableDropdown::clearSelection()
{
    m_searchTimer->stop();
    m_field->clear();
    // The owner hears of the clear before the search, so records it replaces in the callback are
    // already the ones searched.
    if (m_onCleared) m_onCleared();
    search();
    // If the field did not have the focus, gaining it opens the list through eventFilter.
    m_field->setFocus(Qt::OtherFocusReason);
    // Focus already held: open here, as gaining it would have.
    if (!m_open && !(m_field->text().isEmpty() && m_items.count == 0)) open();
}

QStringList DynamicSearchableDropdown::shownTexts() const
{
    QStringList texts;
    // The row's label may hold HTML or be a custom view, so the plain text is read from the
    // property. The "+n more" line is not in m_rows and is left out.
    for (QWidget* r : m_rows)
        if (r->objectName() == QLatin1String("dropdownRow")) texts << r->property("plainText").toString();
        else if (auto* l = qobject_cast<QLabel*>(r)) texts << l->text();
    return texts;
}

QString DynamicSearchableDropdown::moreText() const { return m_more ? m_more->text() : QString(); }

bool DynamicSearchableDropdown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // With no records and no text there is nothing to offer.
            if (!(m_field->text().isEmpty() && m_items.count == 0)) open();
            break;
        case QEvent::FocusOut: {
            QPointer<DynamicSearchableDropdown> self(this);
            // Focus that is back in the field when the delay ends, as after a short detour, keeps
            // the list open.
            QTimer::singleShot(kAnimationMs, this, [self] {
                if (self && !self->m_field->hasFocus()) self->close();
            });
            break;
        }
        case QEvent::MouseButtonPress:
            // After Escape the field still has the focus, so no FocusIn would come; a press opens
            // the list again.
            if (!m_open && !m_filtered.isEmpty()) open();
            break;
        case QEvent::ShortcutOverride:
            // Escape with the list open closes the list only, not what the screen around
            // binds to Escape.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_open) event->accept();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keys reach only the rows on show, not the matches counted in "+n more".
            const int shown = std::min(static_cast<int>(m_filtered.size()), kListLimit);
            if (key->key() == Qt::Key_Down) {
                // The first Down only opens the list with nothing highlighted; the next one goes
                // from -1 to row 0.
                if (!m_open) open();
                else if (shown > 0) setHighlighted(std::min(m_highlighted + 1, shown - 1));
                return true;
            }
            if (key->key() == Qt::Key_Up && m_open) {
                if (shown > 0) setHighlighted(std::max(m_highlighted - 1, 0));
                return true;
            }
            // Without a highlighted row Enter is left to the line edit.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_open && m_highlighted >= 0 &&
                m_highlighted < shown) {
                pick(m_filtered[m_highlighted]);
                return true;
            }
            if (key->key() == Qt::Key_Escape && m_open) {
                close();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (auto* row = qobject_cast<QWidget*>(watched); row && row->objectName() == QLatin1String("dropdownRow")) {
        if (event->type() == QEvent::Enter) {
            setHighlighted(row->property("rowIndex").toInt());
        } else if (event->type() == QEvent::Leave) {
            // The highlight may already have moved on by keyboard, and then it must not be
            // cleared.
            if (m_highlighted == row->property("rowIndex").toInt()) setHighlighted(-1);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const int record = row->property("record").toInt();
            // The pick waits for the event loop because the owner's callback may call setItems,
            // which deletes the very row whose event is being handled.
            QTimer::singleShot(0, this, [this, record] { pick(record); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace korval
