#pragma once
// One sale unit of the item form: its unit of measure (with a button that adds a new
// one), barcode, conversion factor and three prices, edited in place in the application's
// number fields. A loaded unit remembers the numbers it was loaded with: a text the user
// left as it was saves that number exactly, whatever the text shows (1234.5 shows
// "1234.50"; a factor of 0.125 shows "0.125").
#include "korval_pos/widgets/fields/number_field.h"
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
// The item form's own field look, shared by its two panes: a caption, a filled text
// field or number field, the message line under a field, and the red outline of a field
// that fails, its message under it.
QLabel* formCaption(QWidget* parent);
QLineEdit* formField(QWidget* parent);
NumberField* formNumberField(QWidget* parent, const NumberRule& rule);
QLabel* formMessage(QWidget* parent);
void markField(QLineEdit* field, QLabel* message, const QString& text);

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
    QToolButton* addUnitButton() const { return m_addUnit; }
    QLineEdit* serialField() const { return m_serial; }
    NumberField* factorField() const { return m_factor; }
    NumberField* priceField() const { return m_price; }
    NumberField* minPriceField() const { return m_minPrice; }
    NumberField* purchaseField() const { return m_purchase; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* generateButton() const { return m_generate; }
    // Each field's message (empty when it passes), by field.
    QString errorOf(const QWidget* field) const;
    // The message shown under a field now: what a number field refuses as typed, or the
    // check's message after validate(); empty while none shows.
    QString shownMessage(const QWidget* field) const;

    // Set by the form.
    std::function<void()> onDelete;
    std::function<QString()> newBarcode;
    std::function<void()> onLastSubmitted;
    // The add button beside the unit: the form opens the unit form.
    std::function<void()> onAddUnit;

private:
    void build();
    void fillUnits();
    // The field's number: the loaded one while its text is as loaded; else what it reads.
    std::optional<double> numberOf(const NumberField* field, double loaded, const QString& loadedText) const;
    void setError(QLineEdit* field, const QString& message);
    QLabel* messageOf(const QWidget* field) const;

    QString m_id;
    bool m_primary = false;
    std::optional<Unit> m_unit;
    std::vector<Unit> m_units;
    std::optional<ItemUnit> m_stored;  // as loaded
    QString m_loadedFactor, m_loadedPrice, m_loadedMinPrice, m_loadedPurchase;
    std::vector<std::pair<const QWidget*, QString>> m_errors;
    std::vector<std::pair<const QWidget*, QLabel*>> m_messages;

    QLabel* m_unitLabel;
    QComboBox* m_unitField;
    QToolButton* m_addUnit;
    QToolButton* m_delete;
    QLabel* m_serialLabel;
    QLineEdit* m_serial;
    QToolButton* m_generate;
    QLabel* m_factorLabel;
    NumberField* m_factor;
    QLabel* m_priceLabel;
    NumberField* m_price;
    QLabel* m_minPriceLabel;
    NumberField* m_minPrice;
    QLabel* m_purchaseLabel;
    NumberField* m_purchase;
};

}  // namespace korval
