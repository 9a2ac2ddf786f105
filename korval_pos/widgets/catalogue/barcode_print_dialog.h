#pragma once
// Barcode labels for one sale unit of an item: the printer (one of the system's print
// queues), the unit, how many labels (1 to 999), what the label shows and its size. The
// preview is the printed label itself, drawn from the same layout. Print hands the
// labels to the print queue; only a print the printer took stores the printer and the
// size for the next time, and closes the dialog. A failure keeps it open and says why.
#include "korval_pos/services/printing/system_printers.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/models/item_unit.h"
#include "korval_shared/models/print_failure.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppDropdownField;
class AppProvider;
class PrintService;
struct PrintJobResult;

class BarcodePrintDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr double kPixelsPerMm = 3.78;  // 96 to the inch
    static constexpr int kMaxCount = 999;

    BarcodePrintDialog(AppProvider& app, ModalHost& modals, PrintService& printing, std::vector<ItemUnit> units,
                       const QString& itemName, QWidget* parent = nullptr);

    // Reads the system's printers again; the field fills when they answer.
    void refreshPrinters();
    void selectPrinter(const QString& address);
    void selectUnit(int index);
    // The count as typed; Print stays disabled while it is not a whole number from 1 to 999.
    void setCountText(const QString& text);
    void setShowItemName(bool on);
    void setShowPrice(bool on);
    void setShowDates(bool on);
    void setDates(std::optional<QDate> production, std::optional<QDate> expiry);
    void setWidthMm(double mm);
    void setHeightMm(double mm);
    void print();
    void retranslate() override;

    // The label the preview shows and Print prints (with the count as copies); none
    // without a unit.
    std::optional<BarcodeLabel> label() const;
    const std::optional<QString>& printerAddress() const { return m_address; }
    int count() const { return m_count; }
    double widthMm() const { return m_widthMm; }
    double heightMm() const { return m_heightMm; }
    AppDropdownField* printerField() const { return m_printerField; }
    QPushButton* refreshButton() const { return m_refresh; }
    QLineEdit* countField() const { return m_countField; }
    QPushButton* minusButton() const { return m_minus; }
    QPushButton* plusButton() const { return m_plus; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }
    QSlider* widthSlider() const { return m_widthSlider; }
    QSlider* heightSlider() const { return m_heightSlider; }
    QLabel* preview() const { return m_preview; }
    QLabel* countError() const { return m_countError; }
    // The message shown in place of the label when it cannot be drawn; empty otherwise.
    QString previewError() const { return m_previewError; }
    bool isPrinting() const { return m_ticket != 0; }

private:
    void refresh();
    void refreshPreview();
    void jobEnded(const PrintJobResult& result);
    void pickDate(bool production);
    QWidget* section(QVBoxLayout* column, QLabel*& title);

    AppProvider& m_app;
    ModalHost& m_modals;
    PrintService& m_printing;
    std::vector<ItemUnit> m_units;
    QString m_itemName;
    std::vector<SystemPrinter> m_printers;
    std::optional<QString> m_address;
    int m_unit = -1;
    int m_count = 1;
    bool m_countValid = true;
    bool m_showName = true;
    bool m_showPrice = true;
    bool m_showDates = false;
    std::optional<QDate> m_production;
    std::optional<QDate> m_expiry;
    double m_widthMm = 50;
    double m_heightMm = 25;
    int m_ticket = 0;
    QString m_previewError;

    QLabel* m_title;
    QLabel* m_itemLabel;
    QToolButton* m_close;
    QLabel* m_unitSection;
    QLabel* m_printerHeading;
    AppDropdownField* m_printerField;
    QPushButton* m_refresh;
    QButtonGroup* m_unitGroup;
    std::vector<QAbstractButton*> m_unitRows;
    QLabel* m_settingsSection;
    QLabel* m_countLabel;
    QPushButton* m_minus;
    QLineEdit* m_countField;
    QPushButton* m_plus;
    QLabel* m_countError;
    QCheckBox* m_nameSwitch;
    QCheckBox* m_priceSwitch;
    QCheckBox* m_datesSwitch;
    QWidget* m_dateRows;
    QLabel* m_productionLabel;
    QPushButton* m_productionButton;
    QLabel* m_expiryLabel;
    QPushButton* m_expiryButton;
    QLabel* m_widthLabel;
    QSlider* m_widthSlider;
    QLabel* m_widthValue;
    QLabel* m_heightLabel;
    QSlider* m_heightSlider;
    QLabel* m_heightValue;
    QLabel* m_previewSection;
    QLabel* m_preview;
    QPushButton* m_cancel;
    QPushButton* m_print;
};

}  // namespace korval
