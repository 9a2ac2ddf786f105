/*
 * Lets the user narrow a report to one entry of a searchable list. open() shows a dialog; typing
 * there goes through setSearch() to the load callback, whose owner answers with setEntries(), and
 * that redraws the open dialog. A picked row goes back through choose(), which stores a copy and
 * calls onChanged. The field holds the entries, the search text and the choice, and the dialog
 * reads them by reference, so the field has to outlive the dialog.
 */
#include "korval_pos/widgets/reports/report_picker_field.h"

#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

const QColor kPickerGrey{0x9E, 0x9E, 0x9E};

// Builds one row without a parent; showEntries() hands it to setItemWidget(), which takes it over.
// The tag decides how the row starts: a small label if there is one, otherwise a round avatar with
// the name's first letter.
QWidget* pickerRow(const ReportPickerEntry& entry, const QColor& colour, bool chosen)
{
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("pickerRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(chosen ? QStringLiteral("#pickerRow { background: %1; border-radius: 10px; }").arg(theme::css(colour, 0.12))
                              : QStringLiteral("#pickerRow { background: transparent; }"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 6, 10, 6);
    line->setSpacing(10);
    if (entry.tag.isEmpty()) {
        // "anna" gives "A", and an empty name gives "?", so the circle is not left blank.
        const QString initial = entry.name.isEmpty() ? QStringLiteral("?") : entry.name.left(1).toUpper();
        auto* avatar = new QLabel(initial, row);
        avatar->setFixedSize(34, 34);
        avatar->setAlignment(Qt::AlignCenter);
        // A radius of 17px is half of the fixed 34px, which turns the square into a circle.
        avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 17px; font-weight: bold; font-size: 15px;")
                                  .arg(theme::css(colour, 0.15), theme::css(colour)));
        line->addWidget(avatar);
    } else {
        auto* tag = new QLabel(isolated(entry.tag), row);
        tag->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 6px;"
                                          " font-weight: bold; font-size: 10px;")
                               .arg(theme::css(colour, 0.12), theme::css(colour)));
        line->addWidget(tag);
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = new QLabel(isolated(entry.name), row);
    name->setStyleSheet(QStringLiteral("font-size: 15px; color: #212121;") + (chosen ? QStringLiteral(" font-weight: bold;") : QString()));
    texts->addWidget(name);
    // The figure and the currency form a second line, for which showEntries() makes the row 62
    // high instead of 52.
    if (!entry.detail.isEmpty()) {
        auto* amount = new QHBoxLayout();
        amount->setSpacing(4);
        auto* figure = new QLabel(isolated(entry.detail), row);
        figure->setStyleSheet(QStringLiteral("color: #D32F2F; font-weight: bold; font-size: 14px;"));
        amount->addWidget(figure);
        amount->addWidget(new CurrencyText(QColor(0xD3, 0x2F, 0x2F), 14, QFont::Bold, row));
        amount->addStretch(1);
        texts->addLayout(amount);
    }
    line->addLayout(texts, 1);
    if (!entry.badge.isEmpty()) {
        auto* badge = new QLabel(entry.badge, row);
        badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 2px 8px;"
                                            " font-size: 11px; font-weight: bold;")
                                 .arg(theme::css(entry.badgeColour)));
        line->addWidget(badge);
    }
    if (chosen) {
        auto* tick = new QLabel(QStringLiteral("✓"), row);
        tick->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(theme::css(colour)));
        line->addWidget(tick);
    }
    return row;
}

}  // namespace

// load is stored but not called here, so the list stays empty until the owner provides entries
// through setEntries().
ReportPickerField::ReportPickerField(ModalHost& modals, const QString& icon, const QColor& colour,
                                     std::function<void(const QString&)> load, QWidget* parent)
    : QWidget(parent), m_modals(modals), m_colour(colour), m_load(std::move(load))
{
    setObjectName(QStringLiteral("reportPicker"));
    setAttribute(Qt::WA_StyledBackground);
    // keyPressEvent() depends on this, as a plain QWidget takes no keyboard focus by default.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(64);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 8, 10, 8);
    line->setSpacing(10);
    m_icon = new QLabel(icon, this);
    m_icon->setFixedSize(32, 32);
    m_icon->setAlignment(Qt::AlignCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_label = new QLabel(this);
    m_value = new QLabel(this);
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    m_clear = new QToolButton(this);
    m_clear->setText(QStringLiteral("✕"));
    m_clear->setAutoRaise(true);
    m_clear->setStyleSheet(theme::clearButtonStyle());
    m_clear->setCursor(Qt::PointingHandCursor);
    m_arrow = new QLabel(QStringLiteral("▾"), this);
    m_arrow->setStyleSheet(QStringLiteral("font-size: 18px; color: #757575;"));
    line->addWidget(m_icon);
    line->addLayout(texts, 1);
    line->addWidget(m_clear);
    line->addWidget(m_arrow);
    connect(m_clear, &QToolButton::clicked, this, [this] { clear(); });
    restyle();
}

// A dialog that is already open keeps the texts it was built with. restyle() also sets the side of
// the value again, in case the layout direction has changed.
void ReportPickerField::setTexts(const QString& label, const QString& dialogTitle, const QString& searchHint,
                                 const QString& none)
{
    m_label->setText(label);
    m_dialogTitle = dialogTitle;
    m_searchHint = searchHint;
    m_none = none;
    restyle();
}

// The choice is a separate copy, so it survives a search whose results no longer contain it.
void ReportPickerField::setEntries(std::vector<ReportPickerEntry> entries)
{
    m_entries = std::move(entries);
    if (m_dialog) m_dialog->showEntries();
}

// The field is updated before onChanged runs, so a listener finds the new choice both in chosen()
// and in the labels.
void ReportPickerField::choose(const ReportPickerEntry& entry)
{
    m_chosen = entry;
    restyle();
    if (onChanged) onChanged();
}

// onChanged is called even if nothing was chosen before.
void ReportPickerField::clear()
{
    m_chosen.reset();
    restyle();
    if (onChanged) onChanged();
}

void ReportPickerField::setSearch(const QString& text)
{
    // Setting the same text again does not load the list a second time.
    if (text == m_search) return;
    m_search = text;
    if (m_load) m_load(m_search);
}

void ReportPickerField::open()
{
    // One dialog at a time: a second click or key press while it is open changes nothing.
    if (m_dialog) return;
    m_dialog = new ReportPickerDialog(*this, m_colour, m_dialogTitle, m_searchHint, m_none);
    // The result is ignored because pick() passes the choice to the field itself. What counts is
    // that m_dialog turns null, so that open() works again and setEntries() no longer reaches for
    // the closed dialog.
    m_modals.open(m_dialog, [this](const QVariant&) { m_dialog = nullptr; });
}

void ReportPickerField::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is released outside the field does not open it. The clear button accepts its
    // own clicks, so clearing does not open the dialog as well.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) open();
    QWidget::mouseReleaseEvent(event);
}

void ReportPickerField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Without a choice the border is 1px grey while the icon and label use kPrimary; with one, all
// three take m_colour and the border grows to 2px. The value's side is worked out from the layout
// direction, and AlignAbsolute stops Qt from mirroring it a second time.
void ReportPickerField::restyle()
{
    const bool chosen = m_chosen.has_value();
    const QColor colour = chosen ? m_colour : theme::kPrimary;
    setStyleSheet(QStringLiteral("#reportPicker { background: white; border: %1px solid %2; border-radius: 12px; }")
                      .arg(chosen ? 2 : 1)
                      .arg(theme::css(chosen ? m_colour : kPickerGrey)));
    m_icon->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; font-size: 16px;")
                              .arg(theme::css(colour, 0.12), theme::css(colour)));
    m_label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px; color: %1;").arg(theme::css(colour)));
    m_value->setText(chosen ? isolated(m_chosen->name) : QStringLiteral("—"));
    // A name in the other script keeps to the start side of the field.
    m_value->setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                          Qt::AlignVCenter);
    m_value->setStyleSheet(chosen ? QStringLiteral("font-size: 15px; color: #212121;")
                                  : QStringLiteral("font-size: 14px; color: #9E9E9E;"));
    // The clear button and the arrow take turns at the end of the field, so there is something to
    // clear whenever the button shows.
    m_clear->setVisible(chosen);
    m_arrow->setVisible(!chosen);
}

ReportPickerDialog::ReportPickerDialog(ReportPickerField& field, const QColor& colour, const QString& title,
                                       const QString& searchHint, const QString& none, QWidget* parent)
    : DialogCard(parent), m_field(field), m_colour(colour), m_none(none)
{
    setObjectName(QStringLiteral("reportPickerDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#reportPickerDialog { background: white; border-radius: 16px; }"));
    setFixedSize(kWidth, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(12);
    auto* banner = new QLabel(title, this);
    banner->setObjectName(QStringLiteral("pickerBanner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(54);
    banner->setStyleSheet(QStringLiteral("#pickerBanner { background: %1; color: white; font-size: 17px; font-weight: bold;"
                                         " border-top-left-radius: 16px; border-top-right-radius: 16px; }")
                              .arg(theme::css(theme::kPrimary)));
    column->addWidget(banner);
    m_searchBox = new QLineEdit(this);
    m_searchBox->setPlaceholderText(QStringLiteral("🔍  ") + searchHint);
    m_searchBox->setClearButtonEnabled(true);
    m_searchBox->setMinimumHeight(42);
    // Set before textChanged is connected, so that bringing back the earlier search does not count
    // as typing.
    m_searchBox->setText(field.search());
    m_searchBox->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #BDBDBD; border-radius: 12px; padding: 0 12px;"
                                              " font-size: 15px; } QLineEdit:focus { border: 2px solid %1; }")
                                   .arg(theme::css(theme::kPrimary)));
    m_list = new QListWidget(this);
    m_list->setStyleSheet(QStringLiteral("QListWidget { border: none; } QListWidget::item { border-bottom: 1px solid #EEEEEE; }"));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(10);
    body->addWidget(m_searchBox);
    body->addWidget(m_list, 1);
    column->addLayout(body, 1);
    // Focus given to the dialog lands in the search box, ready for typing.
    setFocusProxy(m_searchBox);

    connect(m_searchBox, &QLineEdit::textChanged, this, [this](const QString& text) { m_field.setSearch(text); });
    // Where the platform activates items on a single click, one click sends this signal and
    // itemActivated, so pick() can be called twice for it.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    // Also covers the keyboard, where Enter activates the current row.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    showEntries();
}

// Rebuilds the list with one item per entry in the same order, so a row number is also an index
// into entries(), which pick() relies on. The chosen mark is worked out anew by id each time.
void ReportPickerDialog::showEntries()
{
    m_list->clear();
    const std::optional<ReportPickerEntry>& chosen = m_field.chosen();
    for (const ReportPickerEntry& entry : m_field.entries()) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, entry.id);
        // The row widget draws the name and the item has no display text of its own, so
        // shownNames() reads the name back from this role.
        item->setData(Qt::AccessibleTextRole, entry.name);
        QWidget* row = pickerRow(entry, m_colour, chosen && chosen->id == entry.id);
        // The list takes a row's height from the item, not from the widget laid over it, so a
        // missing hint would cut the row off.
        item->setSizeHint(QSize(0, entry.detail.isEmpty() ? 52 : 62));
        m_list->setItemWidget(item, row);
    }
    // This row carries no UserRole data, which is how shownNames() leaves it out. pick() refuses
    // it too, since row 0 is not below an entry count of 0.
    if (m_field.entries().empty()) {
        auto* item = new QListWidgetItem(m_none, m_list);
        item->setFlags(Qt::NoItemFlags);
        item->setTextAlignment(Qt::AlignCenter);
    }
}

QStringList ReportPickerDialog::shownNames() const
{
    QStringList names;
    for (int row = 0; row < m_list->count(); ++row)
        if (!m_list->item(row)->data(Qt::UserRole).isNull()) names << m_list->item(row)->data(Qt::AccessibleTextRole).toString();
    return names;
}

// Gives -1 both when nothing is chosen and when the current search has left the chosen entry out
// of the list.
int ReportPickerDialog::chosenRow() const
{
    const std::optional<ReportPickerEntry>& chosen = m_field.chosen();
    if (!chosen) return -1;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->data(Qt::UserRole).toString() == chosen->id) return row;
    return -1;
}

void ReportPickerDialog::pick(int row)
{
    const std::vector<ReportPickerEntry>& entries = m_field.entries();
    // Turns away the row of an empty list and a further pick once the dialog reports that it is
    // closing.
    if (row < 0 || row >= static_cast<int>(entries.size()) || isClosing()) return;
    // A copy, because choose() calls onChanged, whose listener may replace the entries and leave a
    // reference into them dangling.
    const ReportPickerEntry entry = entries[static_cast<std::size_t>(row)];
    done();
    m_field.choose(entry);
}

void ReportPickerDialog::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // Runs once the event loop is reached again, after the showing is done, so focus moved during
    // it does not win over the search box. With the box as context, the call is dropped if the box
    // is destroyed first.
    QTimer::singleShot(0, m_searchBox, [box = m_searchBox] { box->setFocus(); });
}

}  // namespace korval
