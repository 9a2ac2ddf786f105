#pragma once
// "Global discount": the shop-wide default percentage (on the device record, decimals
// kept, 0 to 100) and a switch per product category. Switch changes stay on the page
// until Save, which writes the record and every listed category in one transaction:
// all or nothing. A failure shows a fixed text; its detail goes to the log.
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/category.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace korval {

class AppProvider;
class CategoryHelper;
class DeviceHelper;
class SettingsSwitch;
class TitleBar;

class GlobalDiscountSettings : public QWidget {
    Q_OBJECT
public:
    // onCancel closes the screen the page stands in. The signed-in user of `app` saves.
    GlobalDiscountSettings(AppProvider& app, DeviceHelper& devices, CategoryHelper& categories,
                           std::function<void()> onCancel, QWidget* parent = nullptr);

    void load();
    void rebuild();
    void save();

    // The stored percent as the field shows it: 12.5 reads "12.5", 10 reads "10".
    static QString percentText(double percent);

    const std::vector<Category>& categories() const { return m_categories; }
    int enabledCount() const;
    NumberField* percentField() const { return m_percent; }
    // What the percent field refuses, under it; empty while it reads.
    QString percentFault() const;
    QLabel* counter() const { return m_counter; }
    SettingsSwitch* categorySwitch(int index) const;
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool showsEmptyBox() const { return m_emptyBox != nullptr; }
    bool isSaving() const { return m_saving; }

private:
    void refreshHeader();

    AppProvider& m_app;
    DeviceHelper& m_devices;
    CategoryHelper& m_categoryStore;
    std::function<void()> m_onCancel;
    std::vector<Category> m_categories;
    bool m_saving = false;
    QLabel* m_percentTitle;
    QLabel* m_percentHint;
    NumberField* m_percent;
    QLabel* m_percentFault;
    QLabel* m_suffix;
    QLabel* m_categoriesTitle;
    QLabel* m_counter;
    QScrollArea* m_scroll;
    std::vector<SettingsSwitch*> m_switches;
    QWidget* m_emptyBox = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

// Route "/settings/global-discount": the same page under the shared title bar.
class GlobalDiscountRoutePage : public RoutePage {
    Q_OBJECT
public:
    GlobalDiscountRoutePage(AppContext& context, DeviceHelper& devices, CategoryHelper& categories);
    void retranslate() override;
    GlobalDiscountSettings* body() const { return m_body; }

private:
    TitleBar* m_titleBar;
    GlobalDiscountSettings* m_body;
};

}  // namespace korval
