/*
 * Builds a dialog card around either a calendar or a time field. Each constructor prepares its own
 * picker, then build lays out the title, picker and buttons they share. Confirming closes the card
 * with the picked value as its result, and askDate and askTime pass that result to the caller's
 * callback only if it has the expected type and is valid.
 */
#include "korval_pos/widgets/reports/inventory_moment_picker.h"

#include "korval_pos/l10n/inventory_texts.h"
#include "korval_pos/widgets/theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace korval {

namespace {
const QColor kPurple(0x7B, 0x1F, 0xA2);
}

InventoryMomentPicker::InventoryMomentPicker(QDate today, QWidget* parent) : DialogCard(parent)
{
    m_calendar = new QCalendarWidget(this);
    // Month names in English in both languages, as every date the screens write.
    m_calendar->setLocale(QLocale(QLocale::English));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setMinimumDate(today.addDays(-kEarliestDays));
    m_calendar->setMaximumDate(today);
    m_calendar->setSelectedDate(today);
    // Must come before the connections below, because build creates m_confirm.
    build(InventoryTexts::of().pickDate(), m_calendar);
    // The calendar emits activated on a double click or Enter, so a day can be picked without the
    // confirm button; a single click only moves the selection.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) { done(day); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { done(m_calendar->selectedDate()); });
}

InventoryMomentPicker::InventoryMomentPicker(QTime current, QWidget* parent) : DialogCard(parent)
{
    m_clock = new QTimeEdit(current, this);
    // Before the format: made right to left, a time field turns it around ("mm:HH").
    m_clock->setLayoutDirection(Qt::LeftToRight);
    m_clock->setDisplayFormat(QStringLiteral("HH:mm"));
    m_clock->setLocale(QLocale(QLocale::English));
    m_clock->setMinimumHeight(44);
    m_clock->setStyleSheet(QStringLiteral("QTimeEdit { font-size: 22px; padding: 4px 10px; }"));
    build(InventoryTexts::of().pickTime(), m_clock);
    connect(m_confirm, &QPushButton::clicked, this, [this] { done(m_clock->time()); });
}

void InventoryMomentPicker::build(const QString& titleText, QWidget* picker)
{
    const InventoryTexts& s = InventoryTexts::of();
    setObjectName(QStringLiteral("inventoryMomentPicker"));
    // A QWidget subclass with its own Q_OBJECT does not paint a style sheet background unless this
    // attribute is set. The object name in the selector keeps the white, rounded look off the
    // child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#inventoryMomentPicker { background: white; border-radius: 16px; }"));
    setMaximumSize(450, 550);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* title = new QLabel(titleText, this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; color: %1;").arg(kPurple.name()));
    column->addWidget(title);
    column->addWidget(picker);
    auto* buttons = new QHBoxLayout();
    m_cancel = new QPushButton(s.cancel(), this);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: #546E7A; padding: 8px 16px; }"));
    m_confirm = new QPushButton(s.confirm(), this);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                            " padding: 8px 20px; font-weight: bold; }")
                                 .arg(kPurple.name()));
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    // Closes without a value, so the type checks in askDate and askTime drop the result and the
    // caller's callback does not run.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
}

InventoryMomentPicker* InventoryMomentPicker::askDate(ModalHost& modals, std::function<void(QDate)> picked)
{
    // Today is read once, when the card is made; a card left open past midnight keeps its old last
    // day.
    auto* card = new InventoryMomentPicker(QDate::currentDate());
    modals.open(card, [picked = std::move(picked)](const QVariant& result) {
        // The type is checked before converting because QVariant would also turn a date-time or a
        // date string into a QDate; only a real QDate counts as a pick.
        if (result.typeId() == QMetaType::QDate && result.toDate().isValid()) picked(result.toDate());
    });
    return card;
}

InventoryMomentPicker* InventoryMomentPicker::askTime(ModalHost& modals, QTime current, std::function<void(QTime)> picked)
{
    auto* card = new InventoryMomentPicker(current);
    modals.open(card, [picked = std::move(picked)](const QVariant& result) {
        if (result.typeId() == QMetaType::QTime && result.toTime().isValid()) picked(result.toTime());
    });
    return card;
}

}  // namespace korval
