#pragma once
// The editor of one goods item with its sale units, opened as a modal dialog:
//
//     context.modals.open(new ItemForm(app, ItemFormStores::of(stores), std::nullopt), [](const QVariant& result) {
//         // result: the stored item's id (a QString) after a save; invalid otherwise
//     });
//
// Give the item to edit instead of std::nullopt. The form reads the categories, the
// units and the item as stored now after it is shown; only the newest load applies, and
// a load that fails says so and closes the form. Only a holder of "inventoryManage"
// can save, whoever opened it; the store checks that too. With "Multi Entry" on (when
// adding) the form clears itself after each save and stays open. The buttons beside
// the category and each card's unit open the category form and the unit form; what they
// add is chosen at once.
#include "korval_pos/widgets/catalogue/item_form_stores.h"
#include "korval_pos/widgets/catalogue/picture_tile.h"
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/category.h"
#include "korval_shared/models/item.h"
#include "korval_shared/models/unit.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppProvider;
class UnitVariationCard;

class ItemForm : public DialogCard {
    Q_OBJECT
public:
    ItemForm(AppProvider& app, const ItemFormStores& stores, std::optional<Item> item, QWidget* parent = nullptr);
    void retranslate() override;

    // Reads the form's lists and the item again; an older read still running is dropped.
    void loadData();
    // Validates both panes and saves; closes with the stored item's id on success.
    void save();

    bool isEditing() const { return m_item.has_value(); }
    bool isLoading() const { return m_loading; }
    bool canSave() const;
    // The item of the last successful save.
    const std::optional<Item>& savedItem() const { return m_saved; }

    QLabel* title() const { return m_title; }
    QCheckBox* multiEntrySwitch() const { return m_multiEntry; }
    PictureTile* imageTile() const { return m_imageTile; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* englishNameField() const { return m_nameEn; }
    QComboBox* categoryField() const { return m_category; }
    QToolButton* addCategoryButton() const { return m_addCategory; }
    NumberField* taxField() const { return m_tax; }
    NumberField* stockField() const { return m_stock; }
    QLabel* stockSuffix() const { return m_stockSuffix; }
    NumberField* thresholdField() const { return m_threshold; }
    QCheckBox* quantityReminder() const { return m_qtyReminder; }
    QCheckBox* expiryReminder() const { return m_expiryReminder; }
    QCheckBox* productionItem() const { return m_production; }
    QPushButton* addVariationButton() const { return m_addVariation; }
    QLabel* variationCount() const { return m_variationCount; }
    const std::vector<UnitVariationCard*>& cards() const { return m_cards; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    // The message of a failing field of the left pane; empty when it passes.
    QString errorOf(const QWidget* field) const;
    // The message shown under a field of the left pane now; empty while none shows.
    QString shownMessage(const QWidget* field) const;
    // Opens the category form; a category it adds comes first and is chosen.
    void addNewCategory();
    // Opens the unit form; a unit it adds comes first in every card and is chosen on
    // the card whose button opened it.
    void addNewUnit(UnitVariationCard* card);
    const std::vector<Category>& categories() const { return m_categories; }
    const std::vector<Unit>& units() const { return m_units; }
    const QStringList& removedUnitIds() const { return m_removed; }
    // The picture's file name, as the record keeps it.
    const std::optional<QString>& image() const;
    void setImage(const std::optional<QString>& fileName);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildBasicInfo();
    QWidget* buildVariations();
    void fillFields(const Item& item);
    void fillCategories();
    UnitVariationCard* addCard(UnitVariationCard* card);
    void removeCard(UnitVariationCard* card);
    void refreshCards();
    void refreshStockSuffix();
    bool validate();
    // The stock to save: the stored number while its text is as loaded.
    std::optional<double> stockValue() const;
    void setFieldError(QWidget* field, const QString& message);
    QLabel* addMessage(QWidget* field, QWidget* parent);
    ModalHost* modalHost() const;
    void reset();
    void setSaving(bool saving);
    QString newBarcode() const;

    AppProvider& m_app;
    ItemFormStores m_stores;
    std::optional<Item> m_item;
    std::optional<Item> m_saved;
    bool m_loading = true;
    bool m_saving = false;
    bool m_shown = false;
    int m_loadGeneration = 0;
    double m_openedStock = 0;
    std::vector<Category> m_categories;
    std::vector<Unit> m_units;
    std::optional<QString> m_selectedCategory;
    std::vector<UnitVariationCard*> m_cards;
    QStringList m_removed;
    std::vector<std::pair<const QWidget*, QString>> m_errors;
    std::vector<std::pair<const QWidget*, QLabel*>> m_messages;
    QString m_loadedStockText;  // the stock as loaded: left so, it saves the stored number

    QLabel* m_title;
    QCheckBox* m_multiEntry;
    QToolButton* m_close;
    QWidget* m_loadingView;
    QWidget* m_body;
    PictureTile* m_imageTile;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameEnLabel;
    QLineEdit* m_nameEn;
    QLabel* m_categoryLabel;
    QComboBox* m_category;
    QToolButton* m_addCategory;
    QLabel* m_taxLabel;
    NumberField* m_tax;
    QLabel* m_stockLabel;
    NumberField* m_stock;
    QLabel* m_stockSuffix;
    QLabel* m_stockBoxTitle;
    QLabel* m_thresholdLabel;
    NumberField* m_threshold;
    QCheckBox* m_qtyReminder;
    QCheckBox* m_expiryReminder;
    QCheckBox* m_production;
    QLabel* m_variationsTitle;
    QLabel* m_variationCount;
    QPushButton* m_addVariation;
    QVBoxLayout* m_cardColumn;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

}  // namespace korval
