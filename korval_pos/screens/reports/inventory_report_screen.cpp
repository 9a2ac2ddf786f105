/*
 * Collects a period, an optional category and item, and a paper format, and turns them into an
 * inventory PDF that opens in the print preview. The controls call setters that change the state
 * and then refresh(), which rebuilds the field texts, lists, tiles and button from the members.
 * retranslate() sets the fixed labels and also ends in refresh(). generate() takes its bounds from
 * period(), reads the data through m_reader and writes the file. The item list belongs to the
 * chosen category and is emptied whenever chooseCategory() runs.
 */
#include "korval_pos/screens/reports/inventory_report_screen.h"

#include "korval_pos/l10n/inventory_texts.h"
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/services/helpers/catalogue/item_helper.h"
#include "korval_pos/services/stores.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/fields/app_dropdown_field.h"
#include "korval_pos/widgets/reports/inventory_moment_picker.h"
#include "korval_pos/widgets/sales/print_preview.h"
#include "korval_pos/widgets/scroll_body.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/documents/reports/inventory_pdf_generator.h"
#include "korval_shared/utils/log.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace korval {

namespace {

const QColor kPurple(0x7B, 0x1F, 0xA2);
const QColor kBlue(0x19, 0x76, 0xD2);
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kMuted(0x61, 0x61, 0x61);

// A filled field gets a 2px border in its accent and dark text, an unfilled one a 1px grey border
// and muted text. The width replaces %1 first; the second call then fills %2 and %3 together.
QString fieldStyle(const QColor& accent, bool filled)
{
    return QStringLiteral("QPushButton { padding: 10px 14px; border: %1px solid %2; border-radius: 12px;"
                          " background: white; color: %3; font-size: 15px; min-height: 30px; }"
                          "QPushButton:hover { background: #FAF5FC; }")
        .arg(filled ? 2 : 1)
        .arg(filled ? accent.name() : QStringLiteral("#BDBDBD"), filled ? QStringLiteral("#212121") : kMuted.name());
}

QString hm(QTime t) { return t.toString(QStringLiteral("HH:mm")); }
QString day(QDate d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

InventoryReportScreen::InventoryReportScreen(AppContext& context, const Stores& stores, PrintService& printing,
                                             QWidget* parent)
    : RoutePage(context, parent),
      m_itemHelper(stores.items),
      m_reader(stores.database),
      m_printing(printing)
{
    setObjectName(QStringLiteral("inventoryReportScreen"));
    auto* body = new QWidget();
    auto* page = new QVBoxLayout(body);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(20);

    // ---- period ----
    m_requiredNote = new QLabel();
    m_requiredNote->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(theme::kError.name()));
    QVBoxLayout* period = card(page, QStringLiteral("◷"), m_periodTitle, m_requiredNote);
    auto* periodRow = new QHBoxLayout();
    periodRow->setSpacing(12);
    // Takes the member pointers by reference and assigns them, so one lambda builds both the start
    // and the end column. The widgets are created without a parent; Qt gives them one when the
    // column's layout joins that of the card.
    const auto dateColumn = [this](QLabel*& label, QPushButton*& dateField, QLabel*& error, QPushButton*& timeField) {
        auto* col = new QVBoxLayout();
        col->setSpacing(6);
        label = new QLabel();
        label->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg(kMuted.name()));
        dateField = new QPushButton();
        dateField->setCursor(Qt::PointingHandCursor);
        error = new QLabel();
        error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::kError.name()));
        // Hidden explicitly, because a child widget otherwise appears along with its parent.
        error->hide();
        timeField = new QPushButton();
        timeField->setCursor(Qt::PointingHandCursor);
        col->addWidget(label);
        col->addWidget(dateField);
        col->addWidget(error);
        col->addWidget(timeField);
        return col;
    };
    periodRow->addLayout(dateColumn(m_startLabel, m_startDateField, m_startError, m_startTimeField), 1);
    auto* arrow = new QLabel(QStringLiteral("⟷"));
    arrow->setStyleSheet(QStringLiteral("font-size: 22px; color: %1;").arg(kBlue.name()));
    periodRow->addWidget(arrow, 0, Qt::AlignVCenter);
    periodRow->addLayout(dateColumn(m_endLabel, m_endDateField, m_endError, m_endTimeField), 1);
    period->addLayout(periodRow);

    // Written as this->context() because plain `context` would name the constructor's parameter,
    // which the lambda does not capture.
    connect(m_startDateField, &QPushButton::clicked, this, [this] {
        InventoryMomentPicker::askDate(this->context().modals, [this](QDate d) { setStartDate(d); });
    });
    connect(m_endDateField, &QPushButton::clicked, this, [this] {
        InventoryMomentPicker::askDate(this->context().modals, [this](QDate d) { setEndDate(d); });
    });
    // m_startTime is read when the button is clicked, so the picker is given the time chosen last
    // and not the one the screen opened with.
    connect(m_startTimeField, &QPushButton::clicked, this, [this] {
        InventoryMomentPicker::askTime(this->context().modals, m_startTime, [this](QTime t) { setStartTime(t); });
    });
    connect(m_endTimeField, &QPushButton::clicked, this, [this] {
        InventoryMomentPicker::askTime(this->context().modals, m_endTime, [this](QTime t) { setEndTime(t); });
    });

    // ---- filters ----
    m_optional = new QLabel();
    m_optional->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(kMuted.name()));
    QVBoxLayout* filters = card(page, QStringLiteral("☰"), m_filtersTitle, m_optional);
    // Entries are chosen by id; an empty id stands for "all".
    m_categoryField = new AppDropdownField(QString(), {}, [this](const QVariant& v) {
        const QString id = v.toString();
        chooseCategory(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    m_itemField = new AppDropdownField(QString(), {}, [this](const QVariant& v) {
        const QString id = v.toString();
        chooseItem(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    filters->addWidget(m_categoryField);
    filters->addWidget(m_itemField);
    // Stays hidden until refresh() finds a chosen category, since without one there are no items
    // to list.
    m_itemField->hide();

    // ---- format ----
    QVBoxLayout* formatCard = card(page, QStringLiteral("⎙"), m_formatTitle, nullptr);
    auto* formats = new QHBoxLayout();
    formats->setSpacing(12);
    m_a4 = new QPushButton();
    m_roll = new QPushButton();
    for (QPushButton* tile : {m_a4, m_roll}) {
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(72);
        formats->addWidget(tile, 1);
    }
    connect(m_a4, &QPushButton::clicked, this, [this] { setFormat(QStringLiteral("A4")); });
    connect(m_roll, &QPushButton::clicked, this, [this] { setFormat(QStringLiteral("80mm")); });
    formatCard->addLayout(formats);

    // ---- what the report holds: no figures, only its parts ----
    auto* preview = new QHBoxLayout();
    preview->setSpacing(12);
    // The count must match the four rows of tileTexts in refresh(), which indexes m_tiles from 0
    // to 3.
    for (int i = 0; i < 4; ++i) {
        auto* tile = new QLabel();
        tile->setAlignment(Qt::AlignCenter);
        tile->setWordWrap(true);
        tile->setMinimumHeight(84);
        m_tiles.push_back(tile);
        preview->addWidget(tile, 1);
    }
    page->addLayout(preview);
    page->addSpacing(4);

    m_generate = new QPushButton();
    m_generate->setObjectName(QStringLiteral("inventoryGenerate"));
    m_generate->setFixedHeight(56);
    m_generate->setCursor(Qt::PointingHandCursor);
    connect(m_generate, &QPushButton::clicked, this, &InventoryReportScreen::generate);
    page->addWidget(m_generate);
    page->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    addScrollingBody(this, body);

    // The order matters: retranslate() ends in refresh(), which fills the category field from
    // m_categories. Loaded afterwards, the categories would not appear until the next refresh.
    // Both calls come after the widgets are built, because refresh() dereferences them.
    loadCategories();
    retranslate();
}

// Adds a framed card to `page` and returns the layout for its content. The title label is created
// here and handed back through `title`, still empty, for retranslate() to fill. `trailing` goes to
// the far end of the header strip and may be null, as it is for the format card.
QVBoxLayout* InventoryReportScreen::card(QVBoxLayout* page, const QString& icon, QLabel*& title, QWidget* trailing)
{
    auto* frame = new QFrame();
    frame->setObjectName(QStringLiteral("inventoryCard"));
    frame->setStyleSheet(QStringLiteral("#inventoryCard { background: white; border: 1px solid #E0E0E0; border-radius: 16px; }"
                                        "#inventoryCardStrip { background: #F3E5F5; border: none;"
                                        " border-top-left-radius: 16px; border-top-right-radius: 16px; }"));
    auto* col = new QVBoxLayout(frame);
    // No side margins here, so that the coloured strip reaches across the card; the content layout
    // brings its own 20 pixels on each side.
    col->setContentsMargins(0, 0, 0, 20);
    col->setSpacing(16);
    auto* strip = new QFrame(frame);
    strip->setObjectName(QStringLiteral("inventoryCardStrip"));
    auto* head = new QHBoxLayout(strip);
    head->setContentsMargins(20, 12, 20, 12);
    auto* mark = new QLabel(icon, strip);
    mark->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(kPurple.name()));
    title = new QLabel(strip);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #212121;"));
    head->addWidget(mark);
    head->addWidget(title);
    head->addStretch(1);
    if (trailing) head->addWidget(trailing);
    col->addWidget(strip);
    auto* content = new QVBoxLayout();
    content->setContentsMargins(20, 0, 20, 0);
    content->setSpacing(12);
    col->addLayout(content);
    page->addWidget(frame);
    return content;
}

void InventoryReportScreen::loadCategories()
{
    try {
        m_categories = m_reader.categories();
    } catch (const std::exception& e) {
        // The list stays empty; the report still covers every item.
        logLine(QStringLiteral("[inventory] Loading categories failed: ") + QString::fromUtf8(e.what()));
        // Unlike a failure in loadCategoryItems(), this one is logged without a message to the
        // user.
        m_categories.clear();
    }
}

void InventoryReportScreen::loadCategoryItems(const QString& categoryId)
{
    try {
        m_items = m_itemHelper.getItemsByCategory(categoryId);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[inventory] Loading a category's items failed: ") + QString::fromUtf8(e.what()));
        // The category stays chosen with an empty item list, so the field offers just the entry
        // for all items and a report on the whole category can still be asked for.
        m_items.clear();
        FloatingMessage::show(this, InventoryTexts::of().errorLoadingData(), FloatingMessage::Kind::Error);
    }
}

void InventoryReportScreen::setStartDate(QDate d)
{
    m_startDate = d;
    m_startError->hide();
    refresh();
}

void InventoryReportScreen::setEndDate(QDate d)
{
    m_endDate = d;
    m_endError->hide();
    refresh();
}

void InventoryReportScreen::setStartTime(QTime t)
{
    // Seconds are dropped, so 14:35:40 is kept as 14:35, the precision that the field shows and
    // period() uses. The picked flag does not affect the period; it makes refresh() draw the field
    // as filled.
    m_startTime = QTime(t.hour(), t.minute());
    m_startTimePicked = true;
    refresh();
}

void InventoryReportScreen::setEndTime(QTime t)
{
    m_endTime = QTime(t.hour(), t.minute());
    m_endTimePicked = true;
    refresh();
}

void InventoryReportScreen::setFormat(const QString& format)
{
    // Normalises to two values: the exact text \"A4\" stays, and anything else, even \"a4\",
    // becomes \"80mm\". refresh() and the generator therefore see one of these two.
    m_format = format == QLatin1String("A4") ? QStringLiteral("A4") : QStringLiteral("80mm");
    refresh();
}

void InventoryReportScreen::chooseCategory(const std::optional<QString>& categoryId)
{
    // The item and the item list go first, because they belong to the previous category; kept,
    // they could pair an item with a category it is not in. An id that matches no loaded category
    // leaves m_category empty, the same state as choosing all.
    m_category.reset();
    m_item.reset();
    m_items.clear();
    if (categoryId)
        for (const Category& c : m_categories)
            if (c.id == categoryId) m_category = c;
    // m_category is set only when categoryId has a value, so the dereference is valid.
    if (m_category) loadCategoryItems(*categoryId);
    refresh();
}

// Searches the items loaded for the current category, so an id from another category, like an
// empty choice, ends with no item and the report is not narrowed to one.
void InventoryReportScreen::chooseItem(const std::optional<QString>& itemId)
{
    m_item.reset();
    if (itemId)
        for (const Item& i : m_items)
            if (i.id == itemId) m_item = i;
    refresh();
}

// Gives the half-open range that the report covers, or nothing when the dates are not ready or a
// local time cannot be formed. From 08:00 to 17:30 on one day it returns 08:00 and 17:31, so a
// movement at 17:30:59 is inside; equal start and end times still cover one minute.
std::optional<std::pair<DateTime, DateTime>> InventoryReportScreen::period() const
{
    if (!ready()) return std::nullopt;
    const auto start = DateTime::local(m_startDate->year(), m_startDate->month(), m_startDate->day(), m_startTime.hour(),
                                       m_startTime.minute());
    // The end minute is whole: up to, not including, the next minute.
    const auto endMinute =
        DateTime::local(m_endDate->year(), m_endDate->month(), m_endDate->day(), m_endTime.hour(), m_endTime.minute());
    if (!start || !endMinute) return std::nullopt;
    return std::pair{*start, endMinute->addMs(60'000)};
}

// Runs the whole report in one call: marks missing dates, reads the data, writes the PDF and opens
// the preview. A refusal is shown in its own words, while an exception is logged and shown as a
// general error. The m_generating check makes a second call during a run return without doing
// anything.
void InventoryReportScreen::generate()
{
    const InventoryTexts& s = InventoryTexts::of();
    m_startError->setVisible(!m_startDate);
    m_endError->setVisible(!m_endDate);
    if (!ready() || m_generating) return;
    m_generating = true;
    refresh();
    // Has to run on every way out once m_generating is set; otherwise refresh() would keep the
    // button disabled and later calls would return at the guard. It runs before the message or
    // preview appears, so the screen is usable again by then.
    const auto finish = [this] {
        m_generating = false;
        refresh();
    };
    try {
        const std::optional<User>& user = app().user();
        const std::optional<Device>& shop = app().device();
        const auto bounds = period();
        // Thrown into the handler below, so a missing user, shop or period ends the run like any
        // other failure, with the flag cleared.
        if (!user || !shop || !bounds) throw std::runtime_error("no signed-in user, shop record or period");
        // Either part may be empty. An item comes only with its category, because chooseCategory()
        // clears m_item and m_items is filled for a chosen category alone.
        InventoryScope scope{.category = m_category, .item = m_item};
        Outcome<InventoryReportData> data = m_reader.report(*user, bounds->first, bounds->second, scope);
        if (!data) {
            finish();
            FloatingMessage::show(this, refusalText(data.refusal()), FloatingMessage::Kind::Error);
            return;
        }
        // Assigned only when the generator returns, so after a failure m_lastReport still names
        // the previous report.
        m_lastReport = InventoryPdfGenerator::generate(*shop, pdf::bundledFont(pdf::BundledFont::Regular), m_format, *data,
                                                       user->name);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("[inventory] Generating the report failed: ") + QString::fromUtf8(e.what()));
        finish();
        FloatingMessage::show(this, s.errorGenerating(), FloatingMessage::Kind::Error);
        return;
    }
    finish();
    openPrintPreview(context().modals, app(), m_printing, m_lastReport);
}

void InventoryReportScreen::refresh()
{
    const InventoryTexts& s = InventoryTexts::of();
    m_startDateField->setText(m_startDate ? day(*m_startDate) : s.startTime());
    m_endDateField->setText(m_endDate ? day(*m_endDate) : s.finishTime());
    m_startDateField->setStyleSheet(fieldStyle(kBlue, m_startDate.has_value()));
    m_endDateField->setStyleSheet(fieldStyle(kBlue, m_endDate.has_value()));
    m_startTimeField->setText(QStringLiteral("🕒  ") + hm(m_startTime));
    m_endTimeField->setText(QStringLiteral("🕒  ") + hm(m_endTime));
    m_startTimeField->setStyleSheet(fieldStyle(kPurple, m_startTimePicked));
    m_endTimeField->setStyleSheet(fieldStyle(kPurple, m_endTimePicked));

    // The lists are rebuilt in the current language before the value is set, so that the value has
    // its entry to match. The empty id in front stands for all, and it is also the value set when
    // nothing is chosen.
    std::vector<AppDropdownField::Entry> categories = {{QString(), s.allCategories()}};
    for (const Category& c : m_categories) categories.push_back({c.id.value_or(QString()), c.name});
    m_categoryField->setItems(std::move(categories));
    m_categoryField->setValue(m_category ? QVariant(m_category->id.value_or(QString())) : QVariant(QString()));
    std::vector<AppDropdownField::Entry> items = {{QString(), s.allItemsInCategory()}};
    for (const Item& i : m_items) items.push_back({i.id.value_or(QString()), i.name});
    m_itemField->setItems(std::move(items));
    m_itemField->setValue(m_item ? QVariant(m_item->id.value_or(QString())) : QVariant(QString()));
    m_itemField->setVisible(m_category.has_value());

    // The chosen tile differs in border width, border colour, background and weight; the numeric
    // width is filled in first and the three strings after it.
    const auto formatTile = [](QPushButton* tile, const QString& title, const QString& subtitle, bool chosen) {
        tile->setText(title + QLatin1Char('\n') + subtitle);
        tile->setStyleSheet(QStringLiteral("QPushButton { border: %1px solid %2; border-radius: 12px; background: %3;"
                                           " color: #212121; font-size: 15px; font-weight: %4; padding: 8px; }")
                                .arg(chosen ? 3 : 1)
                                .arg(chosen ? kBlue.name() : QStringLiteral("#E0E0E0"),
                                     chosen ? QStringLiteral("#E3F2FD") : QStringLiteral("white"),
                                     chosen ? QStringLiteral("bold") : QStringLiteral("normal")));
    };
    formatTile(m_a4, s.formatA4(), s.formatA4Subtitle(), m_format == QLatin1String("A4"));
    // Tests for not being A4 rather than for the roll's name, so exactly one of the two tiles is
    // marked whatever m_format holds.
    formatTile(m_roll, s.formatRoll(), s.formatRollSubtitle(), m_format != QLatin1String("A4"));

    const QString tileTexts[4][2] = {{s.currentStock(), s.byPrimaryUnit()},
                                     {s.salesAnalysis(), s.countAndTotal()},
                                     {s.purchaseAnalysis(), s.countAndTotal()},
                                     {s.categorySummary(), s.totalsByCategory()}};
    for (int i = 0; i < 4; ++i) {
        // Grey until the period is ready; after that the stock tile is purple and the other three
        // are blue.
        const QColor colour = !ready() ? kGrey : i == 0 ? kPurple : kBlue;
        const QString shade = !ready() ? QStringLiteral("#F5F5F5") : i == 0 ? QStringLiteral("#F3E5F5") : QStringLiteral("#E3F2FD");
        // The label shows rich text, so the translated texts are escaped: a \"<\" or \"&\" in them
        // would otherwise be read as markup. Passing both in one arg() call also keeps a \"%2\"
        // inside the first text from being replaced.
        m_tiles[std::size_t(i)]->setText(QStringLiteral("<b>%1</b><br><span style='font-size:12px'>%2</span>")
                                             .arg(tileTexts[i][0].toHtmlEscaped(), tileTexts[i][1].toHtmlEscaped()));
        m_tiles[std::size_t(i)]->setStyleSheet(
            QStringLiteral("QLabel { border: 1px solid %1; border-radius: 12px; color: %1; background: %2; font-size: 14px; }")
                .arg(colour.name(), shade));
    }

    QString label;
    // Tested before ready(), which still holds during a run and would otherwise show the normal
    // label.
    if (m_generating) label = s.generating();
    else if (ready()) label = QStringLiteral("📊  ") + s.generateReport().arg(m_format);
    else label = QStringLiteral("🔒  ") + s.selectDateRangeFirst();
    m_generate->setText(label);
    m_generate->setEnabled(ready() && !m_generating);
    // The colour depends on ready() alone, so during a run the disabled button stays purple and
    // its label tells the difference.
    m_generate->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                             " font-size: 16px; font-weight: bold; }")
                                  .arg(ready() ? kPurple.name() : QStringLiteral("#BDBDBD")));
}

// Sets the texts that depend on the language alone, including the two error labels even while they
// are hidden. The date fields, lists, tiles and button mix language with state, so their texts
// come from the refresh() at the end.
void InventoryReportScreen::retranslate()
{
    const InventoryTexts& s = InventoryTexts::of();
    setLayoutDirection(app().isArabic() ? Qt::RightToLeft : Qt::LeftToRight);
    m_periodTitle->setText(s.reportPeriod());
    m_requiredNote->setText(s.requiredNote());
    m_startLabel->setText(s.startTime());
    m_endLabel->setText(s.finishTime());
    m_startError->setText(s.fieldRequired());
    m_endError->setText(s.fieldRequired());
    m_filtersTitle->setText(s.reportFilters());
    m_optional->setText(s.optional());
    m_categoryField->setLabel(s.selectCategory());
    m_itemField->setLabel(s.selectItem());
    m_formatTitle->setText(s.reportFormat());
    refresh();
}

}  // namespace korval
