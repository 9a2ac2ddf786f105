#pragma once
// The inventory report's pickers: a calendar of the last 2555 days up to today, opening
// on today, or a clock of hours and minutes. "Confirm" closes with the picked QDate or
// QTime; "Cancel", Escape or a click beside it close with nothing.
#include "korval_pos/widgets/shell/modal_host.h"

#include <QDate>
#include <QTime>

#include <functional>

class QCalendarWidget;
class QPushButton;
class QTimeEdit;

namespace korval {

class InventoryMomentPicker : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kEarliestDays = 2555;

    // A calendar ending `today`.
    explicit InventoryMomentPicker(QDate today, QWidget* parent = nullptr);
    // A clock set at `current`.
    explicit InventoryMomentPicker(QTime current, QWidget* parent = nullptr);

    static InventoryMomentPicker* askDate(ModalHost& modals, std::function<void(QDate)> picked);
    static InventoryMomentPicker* askTime(ModalHost& modals, QTime current, std::function<void(QTime)> picked);

    QCalendarWidget* calendar() const { return m_calendar; }  // none on a clock
    QTimeEdit* clock() const { return m_clock; }              // none on a calendar
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void build(const QString& title, QWidget* picker);

    QCalendarWidget* m_calendar = nullptr;
    QTimeEdit* m_clock = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace korval
