#pragma once
// One sale unit of the item form: its unit of measure, barcode, conversion factor and
// three prices, edited in place. A loaded unit remembers the numbers it was loaded with:
// a text the user left as it was saves that number exactly, whatever the text shows
// (1234.5 shows "1,234.50"; a factor of 0.125 shows "0.125").
#include "korval_shared/models/item_unit.h"
#include "korval_shared/models/unit.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korval {

// The shortest text that reads back as exactly this number ("0.125", "12").
QString shortestNumberText(double value);
// A number as a decimal with at least one decimal ("15.0", "2.5", "-3.0").
QString decimalText(double value);
// A typed price or factor: separators dropped; none when it does not read as a number.
std::optional<double> readFormNumber(const QString& text);

// The item form's own field look, shared by its two panes: a caption, a filled text
// field (digits only, left to right, when a pattern is given), and the red outline of
// a field that fails with its message as the tooltip.
QLabel* formCaption(QWidget* parent);
QLineEdit* formField(QWidget* parent, const QString& pattern = {});
void markField(QLineEdit* field, const QString& message);

class UnitVariationCard : public QFrame {
    Q_OBJECT
public:
    // A new card: conversion "1", prices "0.00", the given barcode, no unit.
    UnitVariationCard(const std::vector<Unit>& units, const QString& id, const QString& serialNo, bool primary,
                      QWidget* parent = nullptr);
    // A stored unit.
    UnitVariationCard(const std::vector<Unit>& units, const ItemUnit& stored, bool primary, QWidget* parent = nullptr);

    QString id() const { return m_id; }
    // Made from a stored unit (so removing it deletes a row).
    bool isStored() const { return m_stored.has_value(); }
    bool isPrimary() const { return m_primary; }
    void setPrimary(bool primary);
    std::optional<Unit> unit() const { return m_unit; }
    void setUnit(const std::optional<Unit>& unit);
    void setUnits(const std::vector<Unit>& units);

    // Shows each field's message; true when every field passes.
    bool validate();
    // The unit as saved for the item; only after validate().
    ItemUnit toItemUnit(const QString& itemId) const;

    void retranslate();

    QComboBox* unitField() const { return m_unitField; }
    QLineEdit* serialField() const { return m_serial; }
    QLineEdit* factorField() const { return m_factor; }
    QLineEdit* priceField() const { return m_price; }
    QLineEdit* minPriceField() const { return m_minPrice; }
    QLineEdit* purchaseField() const { return m_purchase; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* generateButton() const { return m_generate; }
    // Each field's message (empty when it passes), by field.
    QString errorOf(const QWidget* field) const;

    // Set by the form.
    std::function<void()> onDelete;
    std::function<QString()> newBarcode;
    std::function<void()> onLastSubmitted;

private:
    void build();
    void fillUnits();
    double numberOf(const QLineEdit* field, double loaded, const QString& loadedText, double fallback) const;
    void setError(QLineEdit* field, const QString& message);

    QString m_id;
    bool m_primary = false;
    std::optional<Unit> m_unit;
    std::vector<Unit> m_units;
    std::optional<ItemUnit> m_stored;  // as loaded
    QString m_loadedFactor, m_loadedPrice, m_loadedMinPrice, m_loadedPurchase;
    std::vector<std::pair<const QWidget*, QString>> m_errors;

    QLabel* m_unitLabel;
    QComboBox* m_unitField;
    QToolButton* m_delete;
    QLabel* m_serialLabel;
    QLineEdit* m_serial;
    QToolButton* m_generate;
    QLabel* m_factorLabel;
    QLineEdit* m_factor;
    QLabel* m_priceLabel;
    QLineEdit* m_price;
    QLabel* m_minPriceLabel;
    QLineEdit* m_minPrice;
    QLabel* m_purchaseLabel;
    QLineEdit* m_purchase;
};

}  // namespace korval
