#pragma once
// The calendar a buy line's expiry date is picked from: today to five years ahead
// (1825 days), starting at the line's date or a month from now. "Confirm" closes with
// the picked day (a QDate); "Cancel", Escape or a click beside it close with nothing.
// A click on a past day picks nothing and says why under the calendar.
#include "korval_pos/widgets/shell/modal_host.h"

#include <QDate>

#include <functional>
#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace korval {

class BuyExpiryPicker : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kLastDay = 1825;
    static constexpr int kDefaultDays = 30;

    BuyExpiryPicker(std::optional<QDate> current, QDate today = QDate::currentDate(), QWidget* parent = nullptr);

    // Opens the picker; picked gets the day, or nothing when it was closed without one.
    static BuyExpiryPicker* ask(ModalHost& modals, std::optional<QDate> current,
                                std::function<void(std::optional<QDate>)> picked);

    QCalendarWidget* calendar() const { return m_calendar; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The word under the calendar after a click on a day that cannot be chosen; empty
    // until then.
    QString refusal() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The day of the calendar cell at a point of its view, or none off the days.
    std::optional<QDate> dayAt(const QPoint& pos) const;

    QCalendarWidget* m_calendar;
    QLabel* m_refusal;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

}  // namespace korval
