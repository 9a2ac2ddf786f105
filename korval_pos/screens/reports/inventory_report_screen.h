#pragma once
// The inventory report: a period of days and minutes, an optional category and, within
// it, an item, the layout (A4 or 80 mm); Generate writes the document and shows it in
// the preview, whose Print goes through the print queue (a missing primary printer or a
// failed run comes back as its card). The end minute is whole: 18:30 takes in
// 18:30:59.999. The reports centre hosts it as its inventory tab.
#include "korval_pos/services/helpers/reports/inventory_report_reader.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"

#include <QDate>
#include <QTime>

#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace korval {

class AppDropdownField;
class ItemHelper;
class PrintService;
struct Stores;

class InventoryReportScreen : public RoutePage {
    Q_OBJECT
public:
    InventoryReportScreen(AppContext& context, const Stores& stores, PrintService& printing, QWidget* parent = nullptr);
    void retranslate() override;

    // What the pickers set.
    void setStartDate(QDate day);
    void setEndDate(QDate day);
    void setStartTime(QTime time);
    void setEndTime(QTime time);
    void setFormat(const QString& format);  // "A4" or "80mm"
    // None: all categories / all the category's items.
    void chooseCategory(const std::optional<QString>& categoryId);
    void chooseItem(const std::optional<QString>& itemId);
    // Writes the report and opens its preview; fixed texts on failure.
    void generate();

    bool ready() const { return m_startDate && m_endDate; }
    bool isGenerating() const { return m_generating; }
    // The start and the exclusive end the next report covers.
    std::optional<std::pair<DateTime, DateTime>> period() const;
    const QString& format() const { return m_format; }
    const QString& lastReport() const { return m_lastReport; }
    const std::vector<Category>& categories() const { return m_categories; }
    const std::vector<Item>& categoryItems() const { return m_items; }

    QPushButton* startDateField() const { return m_startDateField; }
    QPushButton* endDateField() const { return m_endDateField; }
    QPushButton* startTimeField() const { return m_startTimeField; }
    QPushButton* endTimeField() const { return m_endTimeField; }
    AppDropdownField* categoryField() const { return m_categoryField; }
    AppDropdownField* itemField() const { return m_itemField; }
    QPushButton* a4Tile() const { return m_a4; }
    QPushButton* rollTile() const { return m_roll; }
    QPushButton* generateButton() const { return m_generate; }

private:
    void loadCategories();
    void loadCategoryItems(const QString& categoryId);
    void refresh();
    // A titled card added to `page`; returns the column its content goes in.
    QVBoxLayout* card(QVBoxLayout* page, const QString& icon, QLabel*& title, QWidget* trailing);

    ItemHelper& m_itemHelper;
    InventoryReportReader m_reader;
    PrintService& m_printing;

    std::optional<QDate> m_startDate;
    std::optional<QDate> m_endDate;
    QTime m_startTime{0, 0};
    QTime m_endTime{23, 59};
    bool m_startTimePicked = false;
    bool m_endTimePicked = false;
    std::vector<Category> m_categories;
    std::optional<Category> m_category;
    std::vector<Item> m_items;
    std::optional<Item> m_item;
    QString m_format = QStringLiteral("A4");
    bool m_generating = false;
    QString m_lastReport;

    QLabel* m_periodTitle;
    QLabel* m_requiredNote;
    QLabel* m_startLabel;
    QLabel* m_endLabel;
    QPushButton* m_startDateField;
    QPushButton* m_endDateField;
    QLabel* m_startError;
    QLabel* m_endError;
    QPushButton* m_startTimeField;
    QPushButton* m_endTimeField;
    QLabel* m_filtersTitle;
    QLabel* m_optional;
    AppDropdownField* m_categoryField;
    AppDropdownField* m_itemField;
    QLabel* m_formatTitle;
    QPushButton* m_a4;
    QPushButton* m_roll;
    std::vector<QLabel*> m_tiles;
    QPushButton* m_generate;
};

}  // namespace korval
