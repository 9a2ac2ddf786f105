#pragma once
// "/products-scale": the sale units of the goods that are sold by weight on label scales.
// Each scale unit is a row: its switch, scale unit, price and PLU code are written at
// once through the catalogue writer (which holds the PLU rules and refuses in words);
// the scale barcode follows the code. Stored codes that break the rules stay and show
// red; the exports leave them out and say how many. The goods are read whole, in two
// queries, on opening and after every write; the search filters them in memory.
#include "korval_pos/services/helpers/catalogue/plu_codes.h"
#include "korval_pos/services/outcome.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/scale_unit_record.h"
#include "korval_shared/utils/scale_export.h"

#include <QByteArray>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppSearchField;
class ItemCatalogueWriter;
class ItemHelper;
class ScaleUnitField;
class TitleBar;

class ProductsScaleScreen : public RoutePage {
    Q_OBJECT
public:
    struct Tools {
        // The folder the TMS file or the TXP set goes to; empty when the picker was closed.
        std::function<QString(QWidget* over)> chooseFolder;
        // Shows the scale devices dialog over the screen.
        std::function<void(RoutePage& screen)> openScaleDevices;
        // The document font of the PLU list.
        QByteArray font;
    };

    // One shown scale unit and its controls.
    struct Row {
        ItemUnit unit;
        QCheckBox* scaleSwitch = nullptr;
        ScaleUnitField* scaleUnit = nullptr;
        QLineEdit* price = nullptr;
        QLineEdit* plu = nullptr;
        QToolButton* savePlu = nullptr;
        QLabel* barcode = nullptr;
    };

    ProductsScaleScreen(AppContext& context, ItemCatalogueWriter& writer, ItemHelper& items, Tools tools,
                        QWidget* parent = nullptr);
    void retranslate() override;

    void loadData();
    void setSearch(const QString& text);
    // The next free PLU code over the loaded goods and every other unit ("00013").
    QString nextPluCode() const;
    int scaleUnitCount() const;
    // What the exports are given: every loaded scale unit with a code, in load order.
    std::vector<ScaleUnitRecord> collectScaleUnits() const;
    // Goods whose every unit is a scale unit already: the item search leaves them out.
    QStringList excludedItemIds() const;

    // The screen's actions, as its controls run them.
    void toggleScaleItem(const ItemUnit& unit, bool on);
    void savePluCode(const ItemUnit& unit, const QString& text);
    void saveScaleUnit(const ItemUnit& unit, const QString& scaleUnit);
    void savePrice(const ItemUnit& unit, const QString& text);
    void addItem();
    // The add dialog's choice for an item: numbered and saved in one write.
    void addUnits(const std::vector<ItemUnit>& units);
    void exportPdf();
    void exportTms();
    void exportTxp();

    const std::vector<Item>& goods() const { return m_goods; }
    const std::vector<Row>& rows() const { return m_rows; }
    QLabel* countBadge() const { return m_count; }
    QLabel* emptyText() const { return m_empty; }
    AppSearchField* search() const { return m_search; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* devicesButton() const { return m_devices; }
    QPushButton* pdfButton() const { return m_pdf; }
    QPushButton* tmsButton() const { return m_tms; }
    QPushButton* txpButton() const { return m_txp; }

private:
    void rebuildRows();
    QWidget* buildRow(const Item& item, const ItemUnit& unit, bool shaded, const PluCodes::Census& census);
    // A write's answer: the stored unit replaces the loaded one, or the refusal is shown
    // and the stored state read again.
    bool applied(const Outcome<ItemUnit>& saved);
    void replaceUnit(const ItemUnit& stored);
    void exportToFolder(
        const std::function<ScaleExport::Written(const std::vector<ScaleUnitRecord>&, const QString&)>& write);
    void ok(const QString& text, int ms = 3000);
    void warn(const QString& text);
    QString leftOutText(int leftOut) const;
    QString shopName() const;

    ItemCatalogueWriter& m_writer;
    ItemHelper& m_items;
    Tools m_tools;
    // The goods with a scale unit; the codes of every good's units, for the census.
    std::vector<Item> m_goods;
    QStringList m_pluCodes;
    std::vector<Row> m_rows;
    TitleBar* m_titleBar;
    QLabel* m_badgeLabel;
    QLabel* m_count;
    QPushButton* m_add;
    AppSearchField* m_search;
    QPushButton* m_devices;
    QPushButton* m_pdf;
    QPushButton* m_tms;
    QPushButton* m_txp;
    QWidget* m_header;
    std::vector<QLabel*> m_headerLabels;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_listColumn;
    QLabel* m_empty;
};

}  // namespace korval
