#pragma once
// "Printer Settings": the shop's printers, one card each (name, the "PRIMARY" badge,
// address, paper type, its first kitchen categories), with add, edit, test, delete and
// "Set Primary". Every write goes through the printers' data access as the signed-in
// user, which checks the settings role; the next document printed follows at once.
// "Test" prints a real test page on a queue the system still lists and says whether the
// printer took it. Failures show fixed texts; their details go to the log.
#include "korval_shared/models/category.h"
#include "korval_shared/models/pos_printer.h"

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace korval {

class AppProvider;
class CategoryHelper;
class ModalHost;
class PosPrinterHelper;
class PrintService;
struct PrintJobResult;

class PrintersSettings : public QWidget {
    Q_OBJECT
public:
    PrintersSettings(AppProvider& app, ModalHost& modals, PosPrinterHelper& printers, CategoryHelper& categories,
                     PrintService& printing, QWidget* parent = nullptr);

    // Reads the printers and the categories again, then shows them.
    void load();
    void rebuild();

    const std::vector<PosPrinter>& printers() const { return m_printers; }
    QPushButton* addButton() const { return m_add; }
    // The empty view's own "Add"; none while printers are listed.
    QPushButton* emptyAddButton() const { return m_emptyAdd; }
    bool showsEmptyView() const { return m_emptyView != nullptr; }
    // The card of the printer at `index`, and the parts tests look at.
    QWidget* card(int index) const;
    QPushButton* cardButton(int index, const char* objectName) const;
    QString cardText(int index, const char* objectName) const;
    QStringList chipTexts(int index) const;

    void openForm(std::optional<PosPrinter> printer);
    void confirmDelete(const PosPrinter& printer);
    void testPrinter(const PosPrinter& printer);
    void setPrimary(const PosPrinter& printer);

    // Cards made in the first frame; the rest follow a batch per turn of the event loop.
    static constexpr std::size_t kCardsAtOnce = 6;

private:
    QWidget* buildCard(const PosPrinter& printer, QWidget* parent);
    void addCards(std::size_t from, int generation);
    // Tests wait for a fresh answer of the system's list, then run.
    void runPendingTests();
    void testEnded(const PrintJobResult& result);
    void readCategories();

    AppProvider& m_app;
    ModalHost& m_modals;
    PosPrinterHelper& m_store;
    CategoryHelper& m_categoryStore;
    PrintService& m_printing;
    std::vector<PosPrinter> m_printers;
    std::vector<Category> m_categories;
    std::vector<PosPrinter> m_pendingTests;
    QHash<int, QString> m_testTickets;  // ticket -> printer id
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QPushButton* m_add;
    QScrollArea* m_scroll;
    std::vector<QWidget*> m_cards;
    QWidget* m_cardList = nullptr;
    QVBoxLayout* m_cardRows = nullptr;
    int m_cardsGeneration = 0;
    QWidget* m_emptyView = nullptr;
    QPushButton* m_emptyAdd = nullptr;
};

}  // namespace korval
