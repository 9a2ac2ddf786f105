#pragma once
// "Cost accounting": the device's switch of the manufacturing module. Turning it on
// seeds the reserved accounts and says what the seeding did; turning it off only stores
// the switch, every account and balance stays.
#include <QWidget>

class QLabel;

namespace korval {

class AppProvider;
class ManufacturingHelper;
class SettingsSwitch;
struct SeedAccountsReport;

class CostAccountingSettings : public QWidget {
    Q_OBJECT
public:
    CostAccountingSettings(AppProvider& app, ManufacturingHelper& manufacturing, QWidget* parent = nullptr);

    // Texts and the switch from the loaded device record (off without one).
    void rebuild();
    // The user's flip: stores the opposite of the stored switch, then seeds when on.
    void toggle();

    // The seeding's outcome in one message: its warnings (one line each, after the
    // heading), else what it created, archived and took back, else that all was ready.
    static QString reportText(const SeedAccountsReport& report);

    SettingsSwitch* switchButton() const { return m_switch; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* noteLabel() const { return m_note; }
    // The failure text, in red; hidden while there is none.
    QLabel* errorLabel() const { return m_error; }
    // The seeding's warnings, kept in an orange box until the next flip.
    QLabel* warningsLabel() const { return m_warnings; }

private:
    void setError(const QString& text);

    AppProvider& m_app;
    ManufacturingHelper& m_manufacturing;
    bool m_busy = false;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    SettingsSwitch* m_switch = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_warnings = nullptr;
};

}  // namespace korval
