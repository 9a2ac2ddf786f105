#pragma once
// The type-ahead picker: a text field and a floating list of the records that match
// what was typed (at most five rows, "+n more" beyond), below the field or above it when
// only there it fits. The caller keeps the records; the drop-down works on their
// positions in the caller's list and reports a pick or a clear through its callbacks.
// Keyboard: typing searches after a pause; Down and Up move the highlight, Enter picks
// the highlighted row, Escape closes the list.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace korval {

class DynamicSearchableDropdown : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListLimit = 5;
    static constexpr int kSearchDelayMs = 300;
    static constexpr int kAnimationMs = 150;
    static constexpr int kRowHeight = 48;

    struct Items {
        int count = 0;
        // The text that stands for record i in the field and in the list.
        std::function<QString(int)> display;
        // The records to offer for the query, as positions in the caller's list.
        std::function<QList<int>(const QString& query)> match;
        // A custom row view for record i, or none for the default row.
        std::function<QWidget*(int)> itemBuilder;
    };

    DynamicSearchableDropdown(Items items, std::optional<int> selected, std::function<void(int)> onChanged,
                              std::function<void()> onCleared, const QString& hint = {}, const QString& label = {},
                              const QString& prefixIcon = {}, QWidget* parent = nullptr);
    ~DynamicSearchableDropdown() override;

    // A new list of records: searches again at once with the current text.
    void setItems(Items items);
    // A different selection shows its text in the field (without searching).
    void setSelected(std::optional<int> selected);

    QLineEdit* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    bool isOpen() const { return m_open; }
    bool opensAbove() const { return m_above; }
    // The floating list while it exists.
    QWidget* listView() const { return m_list; }
    QList<int> filtered() const { return m_filtered; }
    // Texts of the rows shown, top to bottom.
    QStringList shownTexts() const;
    int highlighted() const { return m_highlighted; }
    QString moreText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void open();
    void close();
    void pick(int record);
    void clearSelection();
    void showSelection();
    void rebuildList();
    void position();
    int estimatedHeight() const;
    void setHighlighted(int row);
    void refreshClearButton();

    Items m_items;
    std::optional<int> m_selected;
    std::function<void(int)> m_onChanged;
    std::function<void()> m_onCleared;
    QLabel* m_label;
    QLineEdit* m_field;
    QToolButton* m_clear;
    QTimer* m_searchTimer;
    QList<int> m_filtered;
    bool m_open = false;
    bool m_above = false;
    int m_highlighted = -1;
    QWidget* m_layer = nullptr;  // the transparent layer over the window, holding the list
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_more = nullptr;
    std::vector<QWidget*> m_rows;
};

}  // namespace korval
