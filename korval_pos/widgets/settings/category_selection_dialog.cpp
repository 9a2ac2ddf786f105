/*
 * Lets the user tick categories in a list and returns the ticked ids. The selection lives in
 * m_selected, not in the check boxes: a click runs toggle, which edits the id list, and
 * showSelection then sets the boxes and the count from it. Rows are created in the order of
 * m_categories, and later updates pair the two by position, so both must keep the same order and
 * length.
 */
#include "korval_pos/widgets/settings/category_selection_dialog.h"

#include "korval_pos/l10n/printers_texts.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_pos/widgets/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

// Works on its own copies of the categories and the selection, so a cancelled dialog leaves the
// caller's list as it was.
CategorySelectionDialog::CategorySelectionDialog(const std::vector<Category>& categories, QStringList selected,
                                                 QWidget* parent)
    : DialogCard(parent), m_categories(categories), m_selected(std::move(selected))
{
    setObjectName(QStringLiteral("categorySelectionDialog"));
    theme::styleAsCard(this, 12);
    setMinimumWidth(400);
    setMaximumWidth(500);
    setMaximumHeight(500);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header band supplies the title label and close button through its last two arguments;
    // both are used further down, so this has to come first.
    column->addWidget(FormFrame::headerBand(this, {.icon = QStringLiteral("🏷")}, m_title, m_close));

    // With no categories there is a message in place of the list, and m_rows stays empty, so the
    // loops over the rows do nothing.
    if (m_categories.empty()) {
        m_empty = new QLabel(this);
        m_empty->setObjectName(QStringLiteral("noCategoriesAvailable"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_empty->setStyleSheet(QStringLiteral("color: #757575; font-size: 15px; padding: 40px;"));
        column->addWidget(m_empty, 1);
    } else {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* body = new QWidget(scroll);
        body->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        auto* rows = new QVBoxLayout(body);
        rows->setContentsMargins(16, 8, 16, 8);
        rows->setSpacing(2);
        for (const Category& category : m_categories) {
            auto* row = new QCheckBox(category.displayName(), body);
            row->setObjectName(QStringLiteral("categoryRow"));
            row->setMinimumHeight(40);
            row->setCursor(Qt::PointingHandCursor);
            // A category without an id goes by the empty string here, in the click handler and in
            // showSelection, so all three look for the same entry.
            row->setChecked(m_selected.contains(category.id.value_or(QString())));
            // Listens to clicked, which only the user sets off. The setChecked calls in
            // showSelection would fire toggled and lead back into toggle.
            connect(row, &QCheckBox::clicked, this, [this, id = category.id.value_or(QString())] { toggle(id); });
            rows->addWidget(row);
            m_rows.push_back(row);
        }
        // Takes up the spare height, so a short list stays at the top instead of spreading out.
        rows->addStretch(1);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
    }

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("categorySelectionFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#categorySelectionFooter { background: #F5F5F5; border-bottom-left-radius: 12px;"
                                         " border-bottom-right-radius: 12px; }"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 12, 16, 12);
    m_count = new QLabel(footer);
    m_count->setObjectName(QStringLiteral("selectedCount"));
    m_count->setStyleSheet(QStringLiteral("color: #616161;"));
    m_cancel = new QPushButton(footer);
    m_done = new QPushButton(footer);
    m_done->setObjectName(QStringLiteral("categoriesDone"));
    footerRow->addWidget(m_count, 1);
    footerRow->addWidget(m_cancel);
    footerRow->addWidget(m_done);
    column->addWidget(footer);

    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    // Only this button passes the selection on; the close control and cancel close without a
    // value.
    connect(m_done, &QPushButton::clicked, this, [this] { done(m_selected); });
    // Fills in every text and, through showSelection, the first count; it needs all the widgets
    // above to exist.
    retranslate();
}

// Returns null for an index outside the rows, which includes every index when there are no
// categories.
QCheckBox* CategorySelectionDialog::row(int index) const
{
    return index >= 0 && index < rowCount() ? m_rows[static_cast<std::size_t>(index)] : nullptr;
}

// A newly ticked id goes to the end, so the list keeps the order of choosing: unticking and
// reticking A in A, B, C gives B, C, A. Unticking removes every copy of the id, so a duplicate
// cannot leave the row ticked.
void CategorySelectionDialog::toggle(const QString& id)
{
    if (m_selected.contains(id)) m_selected.removeAll(id);
    else m_selected.append(id);
    showSelection();
}

// Derives each box from m_selected, so the screen follows the list even though a clicked box has
// already flipped itself.
void CategorySelectionDialog::showSelection()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) m_rows[i]->setChecked(m_selected.contains(m_categories[i].id.value_or(QString())));
    const PrintersTexts& s = PrintersTexts::of();
    m_count->setText(s.selectedCountFormat().arg(s.countDigits(m_selected.size())));
}

// Renames the existing rows instead of rebuilding them, so the selection survives a language
// change. It ends with showSelection because the count's wording and digits follow the language
// too.
void CategorySelectionDialog::retranslate()
{
    const PrintersTexts& s = PrintersTexts::of();
    m_title->setText(s.selectCategories());
    if (m_empty) m_empty->setText(QStringLiteral("🏷\n") + s.noCategoriesAvailable());
    for (std::size_t i = 0; i < m_rows.size(); ++i) m_rows[i]->setText(m_categories[i].displayName());
    m_cancel->setText(s.cancel());
    m_done->setText(s.done());
    showSelection();
}

}  // namespace korval
