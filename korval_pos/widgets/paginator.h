#pragma once
// The page bar of the list screens: Previous, a window of page numbers ("…" where pages
// are left out), Next and the number of matching records after its caption. Dimmed buttons stay pressable; only the
// page tests keep them from calling back.
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace korval {

class Paginator : public QWidget {
    Q_OBJECT
public:
    Paginator(int currentPage, int totalPages, int totalCount, std::function<void(int)> onPageChanged,
              QWidget* parent = nullptr);

    // At most 13 pages around the current one, plus the first and the last, ascending.
    static QList<int> generatePages(int currentPage, int totalPages);
    // Record count over page size, rounded up.
    static int pageCount(int totalCount, int pageSize);

    void setState(int currentPage, int totalPages, int totalCount);
    // The count stopped early: the number reads "more than 10,000".
    void setCapped(bool capped);
    // The number as the bar and the lists show it.
    static QString countText(long long count, bool capped);
    void retranslate();

    int currentPage() const { return m_current; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* pageButton(int page) const;  // none when not shown
    QList<int> shownPages() const { return m_shown; }
    // The row as it reads: the page numbers, with "…" where pages are left out.
    QStringList numberRowTexts() const;
    QLabel* totalLabel() const { return m_total; }  // the number alone
    QLabel* totalCaption() const { return m_caption; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void styleButton(QPushButton* button, bool dimmed) const;

    int m_current;
    int m_pages;
    int m_count;
    bool m_capped = false;
    std::function<void(int)> m_onPageChanged;
    QList<int> m_shown;
    QPushButton* m_previous;
    QPushButton* m_next;
    QWidget* m_numbers;
    QLabel* m_caption;
    QLabel* m_total;
};

}  // namespace korval
