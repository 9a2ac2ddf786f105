#pragma once
// The tool bar above a list table: the search field, the filter and sort chips and an
// optional trailing control (the screen's add button). The screen owns every value;
// the bar and its chips only call back.
#include "korval_shared/utils/list_query.h"

#include <QDate>
#include <QPushButton>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QDateEdit;
class QLabel;
class QMenu;

namespace korval {

class AppSearchField;

// "5/3 - 9/4": start and end as day/month, without leading zeros.
QString dateRangeLabel(const DateRange& range);

// The pop-up in which a range is picked: the first selectable day is 1 January 2020,
// the last the day of now plus 24 hours. OK calls back; Cancel or a click beside it
// leaves everything as it was.
class DateRangePicker : public QWidget {
    Q_OBJECT
public:
    DateRangePicker(std::optional<DateRange> initial, std::function<void(const DateRange&)> onPicked,
                    QWidget* parent = nullptr);
    static QDate firstSelectable();
    static QDate lastSelectable();

    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Says why OK took nothing: a date typed but not whole, or outside the days offered.
    QLabel* refusal() const { return m_refusal; }

private:
    QDateEdit* m_from;
    QDateEdit* m_to;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QLabel* m_refusal;
};

class ListFilterChip : public QPushButton {
    Q_OBJECT
public:
    ListFilterChip(const QString& icon, const QString& label, std::function<void()> onTap, int height = 48,
                   QWidget* parent = nullptr);

    // The date chip: its label is the range when one is chosen, else the given label;
    // pressing it opens the picker with the range preselected.
    static ListFilterChip* dateRange(std::function<void(const DateRange&)> onChanged, const QString& label,
                                     std::optional<DateRange> range, QWidget* parent = nullptr);

    struct Option {
        QString label;
        QVariant value;
    };
    // The option chip: shows the label of the first option whose value equals value
    // (empty when none does); choosing an entry of its menu calls back with its value.
    static class MenuChip* menu(const QString& icon, std::vector<Option> options,
                                std::function<void(const QVariant&)> onSelected, const QVariant& value,
                                QWidget* parent = nullptr);

    // The open picker of a date chip, while it is shown.
    DateRangePicker* picker() const { return m_picker; }

private:
    DateRangePicker* m_picker = nullptr;
};

class MenuChip : public QPushButton {
    Q_OBJECT
public:
    MenuChip(const QString& icon, std::vector<ListFilterChip::Option> options,
             std::function<void(const QVariant&)> onSelected, const QVariant& value, QWidget* parent = nullptr);
    QString shownLabel() const { return m_label; }
    // The open menu, while it is shown.
    QMenu* openMenu() const { return m_menu; }

private:
    std::vector<ListFilterChip::Option> m_options;
    std::function<void(const QVariant&)> m_onSelected;
    QVariant m_value;
    QString m_label;
    QMenu* m_menu = nullptr;
};

// An option of a sort chip: its value is the sort choice, which the screen puts into
// its ListQuery.
ListFilterChip::Option sortOption(const QString& label, SortChoice choice);
SortChoice sortChoiceOf(const QVariant& value);
// The sort choices every list offers over its record ids: newest first, oldest first.
std::vector<ListFilterChip::Option> idSortOptions();

class ListFilterBar : public QWidget {
    Q_OBJECT
public:
    ListFilterBar(AppSearchField* search, std::vector<QWidget*> filters, QWidget* trailing = nullptr,
                  int searchFlex = 2, QWidget* parent = nullptr);
    AppSearchField* search() const { return m_search; }
    // Swaps the chips (the screen rebuilds them with new values).
    void setFilters(std::vector<QWidget*> filters);
    std::vector<QWidget*> filters() const { return m_filters; }

private:
    AppSearchField* m_search;
    std::vector<QWidget*> m_filters;
    QWidget* m_trailing;
};

}  // namespace korval
