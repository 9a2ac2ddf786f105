#pragma once
// "Invoice Settings": fast sell mode, order numbers on receipts and kitchen orders, and
// the next order number. Every change is stored at once through the app state (settings
// key "invoiceOptions"); the page redraws from the stored options on every change.
#include "korval_pos/widgets/fields/number_field.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace korval {

class AppProvider;
class SettingsSwitch;

class InvoiceOptionsPage : public QWidget {
    Q_OBJECT
public:
    // Nine digits: every counter fits the stored integer.
    static constexpr double kCounterMaximum = 999'999'999;

    explicit InvoiceOptionsPage(AppProvider& app, QWidget* parent = nullptr);
    void rebuild();

    SettingsSwitch* fastSellSwitch() const { return m_fastSell; }
    SettingsSwitch* orderNoSwitch() const { return m_orderNo; }
    NumberField* counterField() const { return m_counter; }
    // What the counter field refuses, under it; empty while it reads.
    QString counterFault() const;
    QPushButton* counterSaveButton() const { return m_saveCounter; }
    QLabel* fastSellHeading() const { return m_fastHeading; }
    // The heading's lightning; its "crossed" property is true while the mode is off.
    QLabel* fastSellIcon() const { return m_fastIcon; }

private:
    // The counter typed, or 1 for an empty field; announced with a message when asked.
    // A text the field refuses is not stored.
    void saveCounter(bool announce);

    AppProvider& m_app;
    QLabel* m_fastHeading;
    QLabel* m_fastIcon;
    QLabel* m_fastTitle;
    QLabel* m_fastHint;
    SettingsSwitch* m_fastSell;
    QLabel* m_orderHeading;
    QLabel* m_orderTitle;
    SettingsSwitch* m_orderNo;
    QLabel* m_counterLabel;
    NumberField* m_counter;
    QLabel* m_counterFault;
    QPushButton* m_saveCounter;
    bool m_faded = false;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace korval
