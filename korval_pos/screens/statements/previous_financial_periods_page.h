#pragma once
// The finance centre's earlier periods: every period, latest start first, filtered by
// status, each a card with its figures and a details dialog; an open period's dialog
// hands it on to the closing page. The user who closed a period is named, not numbered.
#include "korval_pos/widgets/latest_question.h"
#include "korval_shared/models/financial_period.h"

#include <QWidget>

#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace korval {

class DialogCard;
class ModalHost;
class ProgressRing;

class PreviousFinancialPeriodsPage : public QWidget {
    Q_OBJECT
public:
    // Every period, latest start first; may throw.
    using Reader = std::function<std::vector<FinancialPeriod>()>;
    // A user's name by id; empty when there is no such user.
    using UserName = std::function<QString(const QString& id)>;
    using ClosePeriod = std::function<void(const FinancialPeriod&)>;
    enum class Shown { Loading, Empty, Periods };

    PreviousFinancialPeriodsPage(ModalHost& modals, Reader reader, UserName userName, ClosePeriod closePeriod,
                                 QWidget* parent = nullptr);
    void retranslate();

    void load();
    // "all", "open", "closed" or "locked"; kept across loads.
    void setFilter(const QString& key);
    const QString& filter() const { return m_filter; }
    Shown shown() const { return m_shown; }
    const std::vector<FinancialPeriod>& periods() const { return m_periods; }
    std::vector<FinancialPeriod> filteredPeriods() const;

    QPushButton* chip(const QString& key) const;
    QWidget* card(int index) const;
    QPushButton* refreshButton() const { return m_refresh; }
    QString countText() const;
    QString emptyText() const;
    // The details dialog of a period, opened over the window.
    DialogCard* showDetails(const FinancialPeriod& period);

    static const QStringList& filters();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState(Shown shown);
    void rebuildCards();

    ModalHost& m_modals;
    Reader m_reader;
    UserName m_userName;
    ClosePeriod m_closePeriod;
    std::vector<FinancialPeriod> m_periods;
    QString m_filter = QStringLiteral("all");
    Shown m_shown = Shown::Loading;
    bool m_started = false;
    LatestQuestion m_reads;

    QLabel* m_title;
    QLabel* m_count;
    QPushButton* m_refresh;
    QButtonGroup* m_chips;
    QStackedWidget* m_stack;
    ProgressRing* m_ring;
    QLabel* m_loadingText;
    QLabel* m_emptyTitle;
    QLabel* m_emptyLine;
    QWidget* m_list;
    QVBoxLayout* m_cards;
};

}  // namespace korval
