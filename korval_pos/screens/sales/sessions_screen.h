#pragma once
// The cashiers' shifts, 12 a page, newest first, with a search by user name that waits
// for the typing to settle, four figures over the whole list and, for each shift, its report in the preview
// with Print. The report is the end-of-shift report (writeShiftReport): the shift's own
// user's documents from its start to its end, or to the click for an open shift. It
// writes nothing.
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/shell/page.h"
#include "korval_shared/models/session.h"
#include "korval_shared/utils/session_utils.h"

#include <optional>
#include <vector>

class QLabel;
class QTimer;

namespace korval {

class PrintService;
class SessionHelper;

class AppSearchField;
class ListEmptyState;
class ListPageShell;
class ListTable;
class ShiftFigures;

class SessionsScreen : public RoutePage {
    Q_OBJECT
public:
    static constexpr int kPageSize = 12;
    static constexpr int kSearchSettleMs = 500;
    enum Column { UserColumn, StartedColumn, EndedColumn, ActionsColumn };

    // Reports are printed through `printing`.
    SessionsScreen(AppContext& context, SessionHelper& sessions, PrintService& printing, QWidget* parent = nullptr);
    void retranslate() override;

    void setPage(int page) { m_list->setPage(page); }
    // Writes the shift's report up to its end (now, for an open shift) and shows it.
    void viewReport(const Session& shift);

    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    ShiftFigures* figures() const { return m_figures; }
    QLabel* showingLabel() const { return m_showing; }
    const std::vector<Session>& rows() const { return m_model->records(); }
    int currentPage() const { return m_list->page(); }
    long long total() const { return m_list->total(); }
    bool isLoading() const { return m_list->isLoading(); }
    bool isGenerating() const { return m_generating; }
    quint64 loadsStarted() const { return m_list->generation(); }
    // The last report written, and the end it was written up to.
    const QString& lastReport() const { return m_lastReport; }
    const std::optional<DateTime>& lastReportEnd() const { return m_lastReportEnd; }
    const SessionUtils& summary() const { return m_summary; }

private:
    void typed(const QString& text);
    void showFigures();
    void setGenerating(bool on);
    QString emptyMessage() const;
    ListTableRow buildRow(const Session& shift);

    SessionHelper& m_sessions;
    PrintService& m_printing;
    AppSearchField* m_search;
    ShiftFigures* m_figures;
    RecordTableModel<Session>* m_model;
    ListEmptyState* m_empty;
    ListTable* m_table;
    ListPageShell* m_shell;
    QLabel* m_showing;
    PagedListState* m_list;
    QTimer* m_settle;
    QString m_typed;
    bool m_generating = false;
    long long m_open = 0;  // of all the shifts the search matches, those still open
    SessionUtils m_summary;
    QString m_lastReport;
    std::optional<DateTime> m_lastReportEnd;
};

}  // namespace korval
