#pragma once
// What the lists of saved documents (sales, purchases) share: a literal search, a range
// of whole days, one stored type or all, the id and amount sorts, rows 70 high and the
// page bar, with only the newest load applied. The screen gives its columns, how a
// record becomes a row and how one page is read (off the UI thread: the lists grow
// with the shop's history).
#include "korval_pos/widgets/list/paged_list.h"
#include "korval_pos/widgets/list/record_table_model.h"
#include "korval_pos/widgets/sales/sale_type_style.h"
#include "korval_shared/documents/currency_sign.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class AppSearchField;
class ListEmptyState;
class ListFilterChip;
class ListPageShell;
class ListTable;
class ListTableModel;
class MenuChip;
class PrintService;
class RoutePage;
struct Device;
struct ListCell;

class DocumentList : public QObject {
    Q_OBJECT
public:
    // Starts reading one page, the query with the chosen days and the stored type (none:
    // all), and answers later on the UI thread.
    using Read = std::function<void(const ListQuery& query, const std::optional<QString>& storedType,
                                    PagedListState::Answer answer)>;
    // The type menu's entries in the active language.
    using Types = std::function<std::vector<SaleTypeFilter>()>;

    // Lays the list out on the page; the first load is the caller's.
    DocumentList(RoutePage* page, ListTableModel* model, const QString& emptyIcon, Types types, Read read,
                 std::function<void(int row)> onRowTapped);

    // The page's title and empty message in the active language; the chips are made again.
    void setTexts(const QString& title, const QString& noneFound);

    // Each goes back to page 1 and loads.
    void setTypeKey(const QString& key);
    void setDays(const DateRange& days);

    PagedListState* state() const { return m_list; }
    ListPageShell* shell() const { return m_shell; }
    ListTable* table() const { return m_table; }
    AppSearchField* search() const { return m_search; }
    MenuChip* typeChip() const { return m_typeChip; }
    ListFilterChip* dateChip() const { return m_dateChip; }
    const QString& typeKey() const { return m_typeKey; }

    // The amounts cell: "Total : " and the total, under it the tax and, when there is
    // one, the discount.
    static ListCell figuresCell(double total, double tax, double discount);

    // The currency text the roll receipts are written with; any text switches their
    // currency sign on.
    static QString receiptCurrency() { return kCurrencySign; }

    // Writes a document with `write` (told whether the primary printer takes A4) and
    // shows it with Print on the primary printer through `printing`. A missing shop
    // record or a failed write says "Error generating" and opens nothing; `area`
    // prefixes the log line. The written file, or none.
    using Write = std::function<QString(const Device& shop, const QByteArray& font, bool a4)>;
    static std::optional<QString> preview(RoutePage& page, PrintService& printing, const QString& area,
                                          const Write& write);

private:
    std::vector<QWidget*> leadingChips();
    void restartSoon();

    Types m_types;
    AppSearchField* m_search;
    ListEmptyState* m_empty;
    ListTable* m_table;
    ListPageShell* m_shell;
    PagedListState* m_list;
    MenuChip* m_typeChip = nullptr;
    ListFilterChip* m_dateChip = nullptr;
    QString m_typeKey = QStringLiteral("all");
    std::optional<DateRange> m_days;
};

// What a screen over a DocumentList of records R offers its callers: the filters, the
// page and the rows, and the parts it is made of.
template <class R>
class DocumentListAccess {
public:
    // Each goes back to page 1 and loads; reload keeps the page.
    void setTypeKey(const QString& key) { m_list->setTypeKey(key); }
    void setDays(const DateRange& days) { m_list->setDays(days); }
    void setSort(SortChoice sort) { m_list->state()->setSort(sort); }
    void setPage(int page) { m_list->state()->setPage(page); }
    void reload() { m_list->state()->load(); }

    ListPageShell* shell() const { return m_list->shell(); }
    ListTable* table() const { return m_list->table(); }
    AppSearchField* search() const { return m_list->search(); }
    MenuChip* typeChip() const { return m_list->typeChip(); }
    ListFilterChip* dateChip() const { return m_list->dateChip(); }
    MenuChip* sortChip() const { return m_list->state()->sortChip(); }
    const std::vector<R>& rows() const { return m_model->records(); }
    int currentPage() const { return m_list->state()->page(); }
    long long total() const { return m_list->state()->total(); }
    bool isLoading() const { return m_list->state()->isLoading(); }
    quint64 loadsStarted() const { return m_list->state()->generation(); }
    const QString& typeKey() const { return m_list->typeKey(); }
    // The last document written for the preview.
    const QString& lastDocument() const { return m_lastDocument; }

protected:
    RecordTableModel<R>* m_model = nullptr;
    DocumentList* m_list = nullptr;
    QString m_lastDocument;
};

}  // namespace korval
