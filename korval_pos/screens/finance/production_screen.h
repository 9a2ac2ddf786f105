#pragma once
// The finance centre's work orders page: the stored orders by status, read only. A
// chip starts a new read; only the newest read's answer is shown, and a read that
// fails says so instead of turning for ever.
#include "korval_pos/widgets/latest_question.h"
#include "korval_shared/models/work_order.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace korval {

class ProgressRing;

class ProductionScreen : public QWidget {
    Q_OBJECT
public:
    // The orders of one status, or all of them for none; may throw.
    using Reader = std::function<std::vector<WorkOrder>(const std::optional<QString>& status)>;
    enum class Shown { Loading, Empty, Failed, Orders };

    explicit ProductionScreen(Reader reader, QWidget* parent = nullptr);
    void retranslate();

    // "all", "open", "in_progress", "completed" or "cancelled".
    void setFilter(const QString& status);
    const QString& filter() const { return m_filter; }
    Shown shown() const { return m_shown; }
    const std::vector<WorkOrder>& orders() const { return m_orders; }
    QPushButton* chip(const QString& status) const;
    QWidget* card(int row) const;
    QString message() const;

    static const QStringList& statuses();
    static QString statusLabel(const QString& status);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void showState(Shown shown);
    void rebuildCards();

    Reader m_reader;
    QString m_filter = QStringLiteral("open");
    std::vector<WorkOrder> m_orders;
    Shown m_shown = Shown::Loading;
    bool m_started = false;
    LatestQuestion m_reads;
    QButtonGroup* m_chips;
    QStackedWidget* m_stack;
    ProgressRing* m_ring;
    QLabel* m_message;
    QWidget* m_list;
    QVBoxLayout* m_cards;
};

}  // namespace korval
