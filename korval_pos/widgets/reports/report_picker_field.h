#pragma once
// A report filter's searchable drop-down: a field showing the chosen entry (none: the
// report is not narrowed by it) that opens a dialog with the filter's title, a search
// box and the entries. The screen keeps the list: each change of the search text asks
// it to load again, and it hands the newest list back. The chosen entry is marked by
// its id, so two entries with alike names are never both chosen.
#include "korval_pos/widgets/shell/modal_host.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace korval {

struct ReportPickerEntry {
    QString id;
    QString name;
    QString tag;      // an account's number; empty for a user, who gets an avatar
    QString detail;   // an account's balance, shown with the currency
    QString badge;    // at the row's end; empty for none
    QColor badgeColour;
};

class ReportPickerDialog;

class ReportPickerField : public QWidget {
    Q_OBJECT
public:
    // load: reads the entries for a search text and hands them to setEntries.
    ReportPickerField(ModalHost& modals, const QString& icon, const QColor& colour,
                      std::function<void(const QString& search)> load, QWidget* parent = nullptr);

    void setTexts(const QString& label, const QString& dialogTitle, const QString& searchHint, const QString& none);
    // The newest list; an open dialog shows it at once.
    void setEntries(std::vector<ReportPickerEntry> entries);
    const std::vector<ReportPickerEntry>& entries() const { return m_entries; }

    void choose(const ReportPickerEntry& entry);
    void clear();
    const std::optional<ReportPickerEntry>& chosen() const { return m_chosen; }
    // What was typed in the search box; kept while the screen lives.
    const QString& search() const { return m_search; }
    void setSearch(const QString& text);

    // Opens the dialog over the window.
    void open();
    ReportPickerDialog* dialog() const { return m_dialog; }
    QToolButton* clearButton() const { return m_clear; }
    QLabel* shownText() const { return m_value; }

    std::function<void()> onChanged;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();

    ModalHost& m_modals;
    QColor m_colour;
    std::function<void(const QString&)> m_load;
    std::vector<ReportPickerEntry> m_entries;
    std::optional<ReportPickerEntry> m_chosen;
    QString m_search;
    QString m_none;
    QString m_dialogTitle;
    QString m_searchHint;
    QLabel* m_icon;
    QLabel* m_label;
    QLabel* m_value;
    QToolButton* m_clear;
    QLabel* m_arrow;
    ReportPickerDialog* m_dialog = nullptr;
};

class ReportPickerDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kMaxHeight = 600;

    ReportPickerDialog(ReportPickerField& field, const QColor& colour, const QString& title, const QString& searchHint,
                       const QString& none, QWidget* parent = nullptr);
    void showEntries();

    QLineEdit* searchBox() const { return m_searchBox; }
    QListWidget* list() const { return m_list; }
    // The names listed, top to bottom, and which of them is drawn as chosen.
    QStringList shownNames() const;
    int chosenRow() const;
    // Taps the row.
    void pick(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    ReportPickerField& m_field;
    QColor m_colour;
    QString m_none;
    QLineEdit* m_searchBox;
    QListWidget* m_list;
};

}  // namespace korval
