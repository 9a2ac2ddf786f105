#pragma once
// "Invoice Settings": fast sell mode, order numbers on receipts and kitchen orders, and
// the next order number. Every change is stored at once through the app state (settings
// key "invoiceOptions"); the page redraws from the stored options on every change.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korval {

class AppProvider;
class SettingsSwitch;

class InvoiceOptionsPage : public QWidget {
    Q_OBJECT
public:
    // Nine digits: every counter fits the stored integer.
    static constexpr int kCounterDigits = 9;

    explicit InvoiceOptionsPage(AppProvider& app, QWidget* parent = nullptr);
    void rebuild();

    SettingsSwitch* fastSellSwitch() const { return m_fastSell; }
    SettingsSwitch* orderNoSwitch() const { return m_orderNo; }
    QLineEdit* counterField() const { return m_counter; }
    QPushButton* counterSaveButton() const { return m_saveCounter; }
    QLabel* fastSellHeading() const { return m_fastHeading; }

private:
    // The counter typed, or 1 for an empty field; announced with a message when asked.
    void saveCounter(bool announce);

    AppProvider& m_app;
    QLabel* m_fastHeading;
    QLabel* m_fastTitle;
    QLabel* m_fastHint;
    SettingsSwitch* m_fastSell;
    QLabel* m_orderHeading;
    QLabel* m_orderTitle;
    SettingsSwitch* m_orderNo;
    QLabel* m_counterLabel;
    QLineEdit* m_counter;
    QPushButton* m_saveCounter;
    bool m_faded = false;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace korval
