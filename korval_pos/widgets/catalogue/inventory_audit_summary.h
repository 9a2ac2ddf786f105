#pragma once
// The band above the audit table: how many items, how many drift, the sum of every
// item's absolute difference, and a pill that says whether the stock matches.
#include <QWidget>

class QLabel;

namespace korval {

class InventoryAuditSummary : public QWidget {
    Q_OBJECT
public:
    enum class Status { NoData, Matched, Drift };

    explicit InventoryAuditSummary(QWidget* parent = nullptr);

    // Counted over every item, whatever the screen's filters.
    void setFigures(int items, int drifting, double totalDrift);
    void retranslate();

    Status status() const;
    QLabel* itemsValue() const { return m_items; }
    QLabel* driftValue() const { return m_drift; }
    QLabel* totalValue() const { return m_total; }
    QLabel* statusPill() const { return m_status; }

private:
    void refresh();

    QLabel* m_itemsCaption;
    QLabel* m_driftCaption;
    QLabel* m_totalCaption;
    QLabel* m_items;
    QLabel* m_drift;
    QLabel* m_total;
    QLabel* m_status;
    int m_itemCount = 0;
    int m_driftCount = 0;
    double m_totalDrift = 0;
};

}  // namespace korval
