#pragma once
// The ledger's page bar: previous, "Page 1 of 2" (Arabic-Indic digits in Arabic), next.
// A button is enabled only when there is a page that way and nothing is loading.
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace korval {

class StockMovementsPager : public QWidget {
    Q_OBJECT
public:
    StockMovementsPager(std::function<void()> onPrevious, std::function<void()> onNext, QWidget* parent = nullptr);

    void setState(int page, int pages, bool loading);
    void retranslate();

    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QLabel* label() const { return m_label; }

private:
    QPushButton* m_previous;
    QPushButton* m_next;
    QLabel* m_label;
    int m_page = 1;
    int m_pages = 1;
};

}  // namespace korval
