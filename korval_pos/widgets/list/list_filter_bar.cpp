#include "korval_pos/widgets/list/list_filter_bar.h"

#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/widgets/bidi_text.h"
#include "korval_pos/widgets/button_text.h"
#include "korval_pos/widgets/fields/app_search_field.h"
#include "korval_pos/widgets/popup_place.h"
#include "korval_pos/widgets/theme.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace korval {

QString dateRangeLabel(const DateRange& r)
{
    return QStringLiteral("%1/%2 - %3/%4").arg(r.start.day()).arg(r.start.month()).arg(r.end.day()).arg(r.end.month());
}

namespace {

const QString kRangeDateFormat = QStringLiteral("yyyy-MM-dd");

// A date field takes a typed number in place of the part it stands in. Qt inserts a
// digit at the cursor, so in a part already whole ("2026" after a click on the year, or
// at the start after Home) nothing could be typed, and over the whole text selected the
// year was lost: the digit now replaces the part, or the year when all is selected, and
// the separators typed between move on to the next part.
class RangeDateTyping final : public QObject {
public:
    explicit RangeDateTyping(QDateEdit* edit) : QObject(edit), m_edit(edit)
    {
        edit->installEventFilter(this);
        connect(edit, &QDateEdit::dateChanged, this, [this] { m_edit->setProperty(kTypedRefused, false); });
    }

    // Set while the field holds a date typed but not whole or out of range. Leaving the
    // field puts its last date back in it, so this is noted on the way out.
    static constexpr const char* kTypedRefused = "typedDateRefused";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit) return false;
        if (event->type() == QEvent::FocusOut) {
            const auto* line = m_edit->findChild<QLineEdit*>();
            m_edit->setProperty(kTypedRefused, line && line->text() != m_edit->date().toString(kRangeDateFormat));
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        m_edit->setProperty(kTypedRefused, false);
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        const std::optional<QDateTimeEdit::Section> digitIn = std::exchange(m_lastDigitIn, std::nullopt);
        if (typed.size() != 1) return false;
        if (!typed.at(0).isDigit()) {
            // A part typed whole moves on by itself: the separator typed after it
            // ("2023-07-15") must not skip the next part as well.
            return digitIn && typed.at(0).isPunct() && m_edit->currentSection() != *digitIn;
        }
        const auto* line = m_edit->findChild<QLineEdit*>();
        if (!line) return false;
        const QDateTimeEdit::Section part = m_edit->currentSection();
        const int whole = part == QDateTimeEdit::YearSection ? 4 : 2;
        const QString selected = line->selectedText();
        if (selected.size() > whole) {
            m_edit->setCurrentSection(m_edit->sectionAt(0));
            m_edit->setSelectedSection(m_edit->sectionAt(0));
        } else if (selected.isEmpty() && m_edit->sectionText(part).size() >= whole) {
            m_edit->setSelectedSection(part);
        }
        m_lastDigitIn = m_edit->currentSection();
        return false;
    }

private:
    QDateEdit* m_edit;
    // The part the last key typed a digit into, when the last key was a digit.
    std::optional<QDateTimeEdit::Section> m_lastDigitIn;
};

// The field shows a date it holds: nothing half typed or refused stands or stood in it.
bool rangeFieldHoldsShownDate(const QDateEdit* edit)
{
    const auto* line = edit->findChild<QLineEdit*>();
    return !edit->property(RangeDateTyping::kTypedRefused).toBool() &&
           (!line || line->text() == edit->date().toString(kRangeDateFormat));
}

}  // namespace

QDate DateRangePicker::firstSelectable() { return QDate(2020, 1, 1); }
QDate DateRangePicker::lastSelectable() { return QDateTime::currentDateTime().addSecs(24 * 3600).date(); }

DateRangePicker::DateRangePicker(std::optional<DateRange> initial, std::function<void(const DateRange&)> onPicked,
                                 QWidget* parent)
    : QWidget(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    const KitTexts& s = KitTexts::of();
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit* edit : {m_from, m_to}) {
        // A date reads in one order in both languages. Set first: a date field made right
        // to left turns its display format around ("02-01-2027").
        edit->setLayoutDirection(Qt::LeftToRight);
        edit->setDisplayFormat(kRangeDateFormat);
        edit->setCalendarPopup(true);
        // Month and day names in Arabic on an Arabic screen, the digits Latin as everywhere.
        if (!s.isEnglish()) edit->calendarWidget()->setLocale(QLocale(QLocale::Arabic, QLocale::Morocco));
        edit->setDateRange(firstSelectable(), lastSelectable());
        new RangeDateTyping(edit);
    }
    const QDate today = QDate::currentDate();
    m_from->setDate(initial ? initial->start : today);
    m_to->setDate(initial ? initial->end : today);
    row->addWidget(new QLabel(s.dateFrom(), this));
    row->addWidget(m_from);
    row->addWidget(new QLabel(s.dateTo(), this));
    row->addWidget(m_to);
    column->addLayout(row);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("rangeDateRefusal"));
    m_refusal->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(theme::kError)));
    // The refusal wraps within the pop-up's width: a wider pop-up ran past the window's
    // edge, cutting the refusal, the "To" field and OK.
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    column->addWidget(m_refusal);
    for (QDateEdit* edit : {m_from, m_to}) {
        connect(edit, &QDateEdit::dateChanged, m_refusal, &QWidget::hide);
        connect(edit->findChild<QLineEdit*>(), &QLineEdit::textEdited, m_refusal, &QWidget::hide);
    }
    auto* buttons = new QHBoxLayout();
    m_cancel = new QPushButton(s.cancel(), this);
    m_ok = new QPushButton(s.ok(), this);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ok, &QPushButton::clicked, this, [this, onPicked] {
        // A date typed but not whole, or outside the days that can be picked, is refused
        // here: taking the last date the field held would change the range unseen.
        if (!rangeFieldHoldsShownDate(m_from) || !rangeFieldHoldsShownDate(m_to)) {
            m_refusal->setText(KitTexts::of().dateTypedRefusedFormat().arg(
                isolated(m_from->minimumDate().toString(kRangeDateFormat)),
                isolated(m_to->maximumDate().toString(kRangeDateFormat))));
            const int width = this->width();
            m_refusal->show();
            resize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
            return;
        }
        // A range picked backwards still means the days between the two.
        DateRange range{std::min(m_from->date(), m_to->date()), std::max(m_from->date(), m_to->date())};
        close();
        if (onPicked) onPicked(range);
    });
}

ListFilterChip::ListFilterChip(const QString& icon, const QString& label, std::function<void()> onTap, int height,
                               QWidget* parent)
    : QPushButton(icon + QStringLiteral("  ") + label, parent)
{
    setFixedHeight(height);
    setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 12px;"
                                 " font-size: 13px; padding: 0 12px; }")
                      .arg(theme::css(theme::kPrimaryDark), theme::css(theme::kPrimary, 0.4)));
    connect(this, &QPushButton::clicked, this, [onTap] {
        if (onTap) onTap();
    });
}

ListFilterChip* ListFilterChip::dateRange(std::function<void(const DateRange&)> onChanged, const QString& label,
                                          std::optional<DateRange> range, QWidget* parent)
{
    auto* chip = new ListFilterChip(QStringLiteral("🗓"), range ? dateRangeLabel(*range) : label, {}, 48, parent);
    connect(chip, &QPushButton::clicked, chip, [chip, onChanged, range] {
        // No parent: the callback may rebuild the bar and delete this chip.
        auto* picker = new DateRangePicker(range, onChanged);
        chip->m_picker = picker;
        connect(picker, &QObject::destroyed, chip, [chip] { chip->m_picker = nullptr; });
        placePopup(picker, chip);
        picker->show();
    });
    return chip;
}

MenuChip* ListFilterChip::menu(const QString& icon, std::vector<Option> options,
                               std::function<void(const QVariant&)> onSelected, const QVariant& value, QWidget* parent)
{
    return new MenuChip(icon, std::move(options), std::move(onSelected), value, parent);
}

MenuChip::MenuChip(const QString& icon, std::vector<ListFilterChip::Option> options,
                   std::function<void(const QVariant&)> onSelected, const QVariant& value, QWidget* parent)
    : QPushButton(parent), m_options(std::move(options)), m_onSelected(std::move(onSelected)), m_value(value)
{
    for (const auto& o : m_options)
        if (o.value == m_value) {
            m_label = o.label;
            break;
        }
    setText(icon + QStringLiteral("  ") + buttonText(m_label));
    setFixedHeight(48);
    setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2; border-radius: 12px;"
                                 " font-size: 13px; padding: 0 12px; }")
                      .arg(theme::css(theme::kPrimaryDark), theme::css(theme::kPrimary, 0.4)));
    connect(this, &QPushButton::clicked, this, [this] {
        // No parent: choosing may rebuild the bar and delete this chip while the menu is
        // still handling the click.
        m_menu = new QMenu();
        m_menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const auto& o : m_options) {
            QAction* action = m_menu->addAction(buttonText(o.label));
            action->setCheckable(true);
            action->setChecked(o.value == m_value);
            const QVariant chosen = o.value;
            connect(action, &QAction::triggered, this, [this, chosen] {
                if (m_onSelected) m_onSelected(chosen);
            });
        }
        connect(m_menu, &QObject::destroyed, this, [this] { m_menu = nullptr; });
        m_menu->popup(popupPlace(m_menu, this));
    });
}

ListFilterChip::Option sortOption(const QString& label, SortChoice choice)
{
    return {label, QVariant(static_cast<int>(choice))};
}

SortChoice sortChoiceOf(const QVariant& value) { return static_cast<SortChoice>(value.toInt()); }

std::vector<ListFilterChip::Option> idSortOptions()
{
    const KitTexts& s = KitTexts::of();
    return {sortOption(s.newestFirst(), SortChoice::NewestFirst), sortOption(s.oldestFirst(), SortChoice::OldestFirst)};
}

ListFilterBar::ListFilterBar(AppSearchField* search, std::vector<QWidget*> filters, QWidget* trailing, int searchFlex,
                             QWidget* parent)
    : QWidget(parent), m_search(search), m_trailing(trailing)
{
    setObjectName(QStringLiteral("listFilterBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#listFilterBar { background: white; border-radius: 16px; border: 1px solid %1; }")
                      .arg(theme::css(theme::kPrimary, 0.3)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(16);
    search->setParent(this);
    row->addWidget(search, searchFlex);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    }
    setFilters(std::move(filters));
}

void ListFilterBar::setFilters(std::vector<QWidget*> filters)
{
    // Later, not now: a chip's own callback may be what replaces it.
    for (QWidget* old : m_filters) {
        layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_filters = std::move(filters);
    auto* row = static_cast<QHBoxLayout*>(layout());
    int at = 1;
    for (QWidget* f : m_filters) {
        f->setParent(this);
        row->insertWidget(at++, f);
    }
}

}  // namespace korval
