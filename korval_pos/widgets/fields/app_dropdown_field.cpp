/*
 * Wraps a combo box in a labelled box whose shown choice follows the owner's value and not the
 * user's click. A pick travels from the combo's activated signal to the callback, and the display
 * changes only when the owner answers with setValue(), which rebuilds the list through fill(). An
 * event filter makes a click on the box, label or icon open the list, and tracks the combo's
 * focus. refresh() hands that focus to the box, whose progress signal recolours the icon through
 * paintFocus().
 */
#include "korval_pos/widgets/fields/app_dropdown_field.h"

#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/fields/field_box.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace korval {

AppDropdownField::AppDropdownField(const QString& label, std::vector<Entry> items,
                                   std::function<void(const QVariant&)> onChanged, const QString& icon,
                                   Validator validator, int minHeight, QWidget* parent)
    : QFrame(parent), m_items(std::move(items)), m_onChanged(std::move(onChanged)), m_validator(std::move(validator))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_box = new FieldBox(this);
    m_box->setObjectName(QStringLiteral("appDropdownBox"));
    m_box->setMinimumHeight(minHeight);
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 2, 12, 2);
    auto* stack = new QVBoxLayout();
    stack->setSpacing(0);
    m_label = new QLabel(label, m_box);
    m_combo = new QComboBox(m_box);
    // The combo's own arrow is reduced to zero width, since m_icon at the right of the box takes
    // its place.
    m_combo->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none; padding: 0;"
                                          " font-size: 14px; font-weight: 600; color: #181D1C; }"
                                          "QComboBox::drop-down { width: 0; border: none; }"));
    stack->addWidget(m_label);
    stack->addWidget(m_combo);
    m_icon = new QLabel(icon, m_box);
    row->addLayout(stack, 1);
    row->addSpacing(4);
    row->addWidget(m_icon);
    m_error = new QLabel(this);
    m_error->setStyleSheet(QStringLiteral("color: #BA1A1A; font-size: 12px;"));
    m_error->setVisible(false);
    column->addWidget(m_box);
    column->addWidget(m_error);

    m_combo->installEventFilter(this);
    // The whole box opens the list, not only the combo's thin line under the label.
    for (QWidget* part : {static_cast<QWidget*>(m_box), static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_icon)}) {
        part->installEventFilter(this);
        part->setCursor(Qt::PointingHandCursor);
    }
    connect(m_box, &FieldBox::focusProgressChanged, this, &AppDropdownField::paintFocus);
    // activated comes from the user's choice and not from setCurrentIndex(), so refilling the list
    // does not call the owner.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (m_filling || index < 0 || index >= static_cast<int>(m_items.size())) return;
        // Copied out of m_items, because the callback may call setItems() and replace the vector
        // while the value is still in use.
        const QVariant chosen = m_items[static_cast<size_t>(index)].value;
        // The owner decides; until it sets the value the field keeps showing the old one.
        fill();
        if (m_onChanged) m_onChanged(chosen);
    });
    fill();
    refresh();
}

void AppDropdownField::setValue(const QVariant& value)
{
    m_value = value;
    fill();
    // Only a message already on screen is checked again: correcting the value clears it, while a
    // field not yet validated stays quiet.
    if (m_error->isVisible()) validate();
}

// m_value is kept. If the new list lacks it, nothing is selected, though value() still returns it;
// a later list that holds it selects it again.
void AppDropdownField::setItems(std::vector<Entry> items)
{
    m_items = std::move(items);
    fill();
}

void AppDropdownField::setLabel(const QString& label) { m_label->setText(label); }

void AppDropdownField::fill()
{
    m_filling = true;
    m_combo->clear();
    int current = -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        m_combo->addItem(m_items[i].label);
        // The first match wins: with entry values 1, 2, 2 and the value 2, index 1 is chosen. An
        // invalid value selects nothing, even if an entry's own value is invalid.
        if (current < 0 && m_value.isValid() && m_items[i].value == m_value) current = static_cast<int>(i);
    }
    // Needed even for -1, because a combo box selects its first row by itself when items are added
    // to an empty list.
    m_combo->setCurrentIndex(current);
    m_filling = false;
}

bool AppDropdownField::validate()
{
    // Without a validator every value passes.
    const std::optional<QString> message = m_validator ? m_validator(m_value) : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    return !message.has_value();
}

QString AppDropdownField::errorText() const { return m_error->isVisible() ? m_error->text() : QString(); }

bool AppDropdownField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_combo && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) refresh();
    // The type is tested before the cast to a mouse event. Other buttons, and clicks while the
    // combo is disabled, go on to the default handling; a left press is consumed as well as its
    // release.
    if ((watched == m_box || watched == m_label || watched == m_icon) && m_combo->isEnabled() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Opened on the release: opened on the press, the list would take the release
        // as a choice of the row that came to lie under the pointer.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_combo->setFocus(Qt::MouseFocusReason);
            m_combo->showPopup();
        }
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void AppDropdownField::refresh()
{
    const bool focused = m_combo->hasFocus();
    m_box->setFocused(focused);
    m_label->setStyleSheet(focused ? QStringLiteral("color: #006A63; font-size: 12px; font-weight: bold;")
                                   : QStringLiteral("color: rgba(62,73,71,179); font-size: 13px; font-weight: 500;"));
    // Painted directly as well as on the box's signal, so that the icon has its colour from
    // construction on, before any focus change.
    paintFocus(m_box->focusProgress());
}

void AppDropdownField::paintFocus(qreal focusProgress)
{
    m_icon->setStyleSheet(QStringLiteral("font-size: 20px; color: %1;")
                              .arg(mixColours(QColor(0x3E, 0x49, 0x47), FieldBox::kFocusColour, focusProgress)
                                       .name(QColor::HexArgb)));
}

}  // namespace korval
