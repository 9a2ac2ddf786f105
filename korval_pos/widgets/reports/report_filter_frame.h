#pragma once
// The frame of the report screens: the period card (start and end days picked with
// the date picker), the screen's filters, and the generate button that says what is
// missing, "Generating ..." while a report is made, or what it will make. A period is
// whole days: from 00:00 of the first up to, not including, 00:00 of the day after the
// last. Generation is the screen's; the frame runs it after the busy state is drawn,
// so the button can never be pressed twice.
#include "korval_pos/widgets/shell/modal_host.h"

#include <QColor>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace korval {

class ReportCard;

class ReportDateField : public QWidget {
    Q_OBJECT
public:
    ReportDateField(const QString& icon, const QColor& accent, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setDay(const std::optional<QDate>& day);
    void setError(const QString& error);
    QLineEdit* input() const { return m_input; }
    QLabel* error() const { return m_error; }
    std::function<void()> onTapped;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    QColor m_accent;
    QLabel* m_label;
    QLineEdit* m_input;
    QLabel* m_calendar;
    QLabel* m_error;
};

class ReportFilterFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEarliestDays = 2555;  // seven years of 365 days

    struct Look {
        QColor accent;
        QString readyIcon;
        std::function<QString()> dateTitle;
        std::function<QString()> word;  // the report's word in the button
    };

    // filters: the screen's cards between the period and the button; the frame owns it.
    ReportFilterFrame(ModalHost& modals, Look look, QWidget* filters, QWidget* parent = nullptr);

    // The screen's part of being ready and, while it is not, the button's word; without
    // them only the two days are needed.
    std::function<bool()> filtersReady;
    std::function<QString()> notReadyText;
    // Makes the report; the frame clears busy after it, whatever happened.
    std::function<void()> onGenerate;
    // Instead, starts making the report away from the UI thread: the frame stays busy
    // until `finished` is called.
    std::function<void(std::function<void()> finished)> onGenerateLater;

    const std::optional<QDate>& startDay() const { return m_start; }
    const std::optional<QDate>& endDay() const { return m_end; }
    // What a pick in the date picker does.
    void pickStart(const QDate& day);
    void pickEnd(const QDate& day);
    // The date picker for a bound: opens on today, offers the last seven years up to today.
    void openPicker(bool start);

    // Presses the button: the missing days say "Field is required" and nothing is made.
    void generate();
    bool isBusy() const { return m_busy; }
    bool isReady() const;
    // After a change of the screen's filters.
    void refresh();
    void retranslate();

    ReportDateField* startField() const { return m_startField; }
    ReportDateField* endField() const { return m_endField; }
    QPushButton* generateButton() const { return m_button; }
    ReportCard* dateCard() const { return m_dateCard; }

private:
    void setBusy(bool busy);

    ModalHost& m_modals;
    Look m_look;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    bool m_busy = false;
    bool m_validated = false;
    ReportCard* m_dateCard;
    ReportDateField* m_startField;
    ReportDateField* m_endField;
    QPushButton* m_button;
};

}  // namespace korval
