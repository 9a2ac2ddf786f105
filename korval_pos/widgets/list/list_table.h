#pragma once
// The table of a list screen: a coloured header of columns and, below it, a spinner
// while loading, the empty view when there are no rows, else the rows of the page.
// The screen owns the rows and builds each row view itself (normally a ListTableRow).
#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QStackedLayout;
class QVBoxLayout;
class QScrollArea;
class QToolButton;

namespace korval {

struct ListColumn {
    QString label;
    int flex = 2;
    Qt::Alignment align = Qt::AlignLeading;
};

// One striped row: grey for even indexes (the first row), white for odd ones, light
// purple while the pointer is over it. A click anywhere on it runs onTap.
class ListTableRow : public QWidget {
    Q_OBJECT
public:
    struct Cell {
        QWidget* view;
        int flex = 2;
    };
    ListTableRow(int index, std::vector<Cell> cells, std::function<void()> onTap, int height,
                 QWidget* parent = nullptr);

    static const QColor kEvenColour;
    static const QColor kOddColour;
    static const QColor kHoverColour;

    bool hovered() const { return m_hovered; }
    QColor background() const;
    int index() const { return m_index; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_index;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

// A centred icon, message and optional action button.
class ListEmptyState : public QWidget {
    Q_OBJECT
public:
    ListEmptyState(const QString& icon, const QString& message, QWidget* action = nullptr, QWidget* parent = nullptr);
    QString message() const;
    void setMessage(const QString& message);

private:
    QLabel* m_message;
};

class ListTable : public QWidget {
    Q_OBJECT
public:
    // Builds the view of row i of the current page.
    using RowBuilder = std::function<QWidget*(int index)>;

    ListTable(std::vector<ListColumn> columns, QWidget* emptyState, QWidget* parent = nullptr);

    void setColumns(std::vector<ListColumn> columns);
    // The rows of the current page. While loading only the spinner shows, rows or not.
    void setRows(int rowCount, RowBuilder builder, bool isLoading);
    template <class T>
    void setRows(const std::vector<T>& rows, std::function<QWidget*(const T&, int)> builder, bool isLoading)
    {
        auto shared = std::make_shared<std::vector<T>>(rows);
        setRows(static_cast<int>(rows.size()),
                [shared, builder](int i) { return builder((*shared)[static_cast<size_t>(i)], i); }, isLoading);
    }

    enum class Body { Spinner, Empty, Rows };
    Body body() const;
    QWidget* spinner() const { return m_spinner; }
    QWidget* emptyState() const { return m_empty; }
    // The row views built so far, top to bottom.
    std::vector<QWidget*> rowViews() const;
    QStringList headerLabels() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildVisibleRows();

    std::vector<ListColumn> m_columns;
    QWidget* m_header;
    QStackedLayout* m_body;
    QWidget* m_spinner;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_rowsHost;
    QVBoxLayout* m_rowsLayout;
    RowBuilder m_builder;
    int m_rowCount = 0;
    std::vector<QWidget*> m_rows;
};

// A 36 × 36 icon button of a row's action cell (edit, delete, print).
class ListActionIcon : public QWidget {
    Q_OBJECT
public:
    ListActionIcon(const QString& icon, const QColor& color, std::function<void()> onPressed, const QString& tooltip,
                   QWidget* parent = nullptr);
    QToolButton* button() const { return m_button; }

private:
    QToolButton* m_button;
};

// A small badge in the caller's colour for a row's kind.
class ListPaymentPill : public QLabel {
    Q_OBJECT
public:
    ListPaymentPill(const QString& label, const QString& icon, const QColor& color, QWidget* parent = nullptr);
};

}  // namespace korval
