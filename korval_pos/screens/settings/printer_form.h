#pragma once
// The dialog in which one printer is added or edited: its name, the system printer it
// prints to (the queue, stored as its address), its paper type, the primary switch and
// the categories whose kitchen orders it receives. The system's printers are read when
// the form opens and on "Refresh", off the UI thread: the form is usable at once and the
// list fills when it answers. Only a listed queue is saved or tested: a stored address
// the system no longer lists shows no choice. "Test" prints a real test page on the
// chosen queue and says whether the printer took it. Save closes with the printer's id.
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/pos_printer.h"

#include <QStringList>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korval {

class AppDropdownField;
class AppProvider;
class PosPrinterHelper;
class PrintService;
class SettingsSwitch;
struct PrintJobResult;

class PrinterForm : public FormFrame {
    Q_OBJECT
public:
    // The paper types, in the order the tiles show them.
    static const QStringList kPaperTypes;

    // `categories`: every category, read by the opener as the form opens.
    PrinterForm(AppProvider& app, ModalHost& modals, PosPrinterHelper& printers, PrintService& printing,
                std::optional<PosPrinter> printer, std::vector<Category> categories, QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;
    void test();
    void openCategories();

    QLineEdit* nameField() const { return m_name; }
    AppDropdownField* addressField() const { return m_address; }
    QPushButton* testButton() const { return m_test; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* typeTile(int index) const { return m_typeTiles[index]; }
    SettingsSwitch* primarySwitch() const { return m_primary; }
    QWidget* categoriesSection() const { return m_categoriesSection; }
    QLabel* categoriesSummary() const { return m_categoriesSummary; }
    QPushButton* selectCategoriesButton() const { return m_selectCategories; }
    QStringList chipTexts() const;
    QString nameError() const;
    QString addressError() const;
    // The queue chosen; empty while none of the listed ones is.
    QString address() const;
    QString paperType() const { return m_type; }
    const QStringList& selectedCategories() const { return m_selectedCategories; }
    bool isTesting() const { return m_testTicket != 0; }

private:
    void showSystemPrinters();
    void showType();
    void showCategories();
    void testEnded(const PrintJobResult& result);
    PosPrinter build() const;

    AppProvider& m_app;
    ModalHost& m_modals;
    PosPrinterHelper& m_printers;
    PrintService& m_printing;
    std::optional<PosPrinter> m_printer;
    std::vector<Category> m_categories;
    QString m_storedAddress;  // as the record holds it, listed or not
    QString m_type;
    QStringList m_selectedCategories;
    int m_testTicket = 0;

    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_addressHeading;
    QPushButton* m_refresh;
    QPushButton* m_test;
    AppDropdownField* m_address;
    QLabel* m_listNotice;
    QLabel* m_typeHeading;
    QPushButton* m_typeTiles[2];
    QLabel* m_primaryTitle;
    QLabel* m_primaryDescription;
    SettingsSwitch* m_primary;
    QWidget* m_categoriesSection;
    QLabel* m_categoriesHeading;
    QLabel* m_categoriesSummary;
    QWidget* m_chips;
    QPushButton* m_selectCategories;
};

}  // namespace korval
