/*
 * Lists the given items as rows that carry their position in m_items, and closes with the position
 * of the one tapped. Filtering hides rows and leaves the vector and the positions untouched, so a
 * row found by a search still leads to its own item. ask() opens the card and turns the position
 * back into an Item, or into nothing when no valid position came back.
 */
#include "korval_pos/widgets/production/material_picker_dialog.h"

#include "korval_pos/l10n/production_screen_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/dialogs/form_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

MaterialPickerDialog::MaterialPickerDialog(std::vector<Item> items, QWidget* parent)
    : DialogCard(parent), m_items(std::move(items))
{
    setObjectName(QStringLiteral("materialPicker"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#materialPicker { background: white; border-radius: 12px; }"));
    setFixedSize(480, 600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(FormFrame::headerBand(this, {.icon = QStringLiteral("📦")}, m_title, m_close));
    auto* body = new QVBoxLayout();
    body->setContentsMargins(16, 12, 16, 16);
    m_search = new QLineEdit(this);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    m_list = new QListWidget(this);
    m_list->setUniformItemSizes(true);
    m_list->setStyleSheet(QStringLiteral("QListWidget { border: none; font-size: 15px; }"
                                         " QListWidget::item { padding: 8px; border-bottom: 1px solid #EEEEEE; }"));
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        auto* row = new QListWidgetItem(QStringLiteral("📦  ") + isolated(m_items[i].displayName()), m_list);
        // The position, not the item, is the row's data; filter(), shownNames() and the click all
        // go back to m_items through it.
        row->setData(Qt::UserRole, static_cast<int>(i));
    }
    body->addWidget(m_search);
    body->addWidget(m_list, 1);
    column->addLayout(body, 1);
    setFocusProxy(m_search);

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_search, &QLineEdit::textChanged, this, &MaterialPickerDialog::filter);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* row) { done(row->data(Qt::UserRole)); });
    retranslate();
}

void MaterialPickerDialog::ask(ModalHost& modals, std::vector<Item> items, std::function<void(std::optional<Item>)> chosen)
{
    auto* dialog = new MaterialPickerDialog(std::move(items));
    // The items go with the card; the answer is read before the card is deleted.
    modals.open(dialog, [dialog, chosen = std::move(chosen)](const QVariant& result) {
        bool ok = false;
        // An empty result converts to 0 with ok false, so without ok a close with no choice would
        // pick the first item. The range test covers a position outside the list.
        const int at = result.toInt(&ok);
        if (ok && at >= 0 && at < static_cast<int>(dialog->m_items.size())) chosen(dialog->m_items[static_cast<std::size_t>(at)]);
        else chosen(std::nullopt);
    });
}

void MaterialPickerDialog::retranslate()
{
    const ProductionScreenTexts& s = ProductionScreenTexts::of();
    m_title->setText(s.pickMaterial());
    m_search->setPlaceholderText(s.searchByName());
}

void MaterialPickerDialog::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // Waits for the event loop to come round, so that the focus is set once the show event is
    // over; with m_search as context the call is dropped if the field is deleted first.
    QTimer::singleShot(0, m_search, [search = m_search] { search->setFocus(); });
}

void MaterialPickerDialog::filter(const QString& text)
{
    const QString wanted = text.toLower();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* entry = m_list->item(row);
        const Item& item = m_items[static_cast<std::size_t>(entry->data(Qt::UserRole).toInt())];
        // Either name may match, in any letter case: "stee" finds an item whose nameEn is "Steel"
        // whatever its name is. A missing nameEn counts as empty text.
        const bool named = item.name.toLower().contains(wanted) || item.nameEn.value_or(QString()).toLower().contains(wanted);
        entry->setHidden(!wanted.isEmpty() && !named);
    }
}

QStringList MaterialPickerDialog::shownNames() const
{
    QStringList names;
    for (int row = 0; row < m_list->count(); ++row)
        if (!m_list->item(row)->isHidden())
            names << m_items[static_cast<std::size_t>(m_list->item(row)->data(Qt::UserRole).toInt())].name;
    return names;
}

}  // namespace korval
