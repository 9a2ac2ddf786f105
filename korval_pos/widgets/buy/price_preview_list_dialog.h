#pragma once
// The stored price previews (quotations), newest first, read once when the dialog
// opens: search by number or customer name (lower-cased, the text as typed), ten cards
// a page, each with its document (viewed and printed) and its deletion after a
// question. A tap on a card closes the dialog with that preview and its lines
// (QVariant of PricePreview); the close button, Escape or a click beside it close
// without one.
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/price_preview.h"

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppProvider;
class AppSearchField;
class ListEmptyState;
class PrinterProgram;
class ViewInvoice;

class PricePreviewListDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    // The program prints a previewed document on the primary printer; it must outlive
    // the dialog's print jobs.
    PricePreviewListDialog(AppProvider& app, ModalHost& modals, PrinterProgram& program, QWidget* parent = nullptr);

    // Opens the dialog; `answer` is called once, with the picked preview or with none.
    static PricePreviewListDialog* ask(ModalHost& modals, AppProvider& app, PrinterProgram& program,
                                       std::function<void(std::optional<PricePreview>)> answer);

    // Writes the preview's 80 mm document and shows it with "Print" (the primary
    // printer, when one is set); `closed` runs when the view closes. Throws when the
    // document cannot be written (no device record, an unwritable folder).
    static ViewInvoice* showDocument(ModalHost& modals, AppProvider& app, PrinterProgram& program,
                                     const PricePreview& preview, std::function<void()> closed);

    void retranslate() override;
    QSize sizeHint() const override;

    // Reads every preview with its lines (also run once after the first frame).
    void loadPreviews();
    void filterPreviews(const QString& text);
    void setPage(int page);
    // Asks, then deletes the preview and drops it from the lists.
    void deletePreview(const PricePreview& preview);
    // Writes the preview's document and shows it with "Print".
    void viewPreview(const PricePreview& preview);
    void pick(const PricePreview& preview);

    bool isLoading() const { return m_loading; }
    int page() const { return m_page; }
    int totalPages() const;
    const std::vector<PricePreview>& shownPreviews() const { return m_shown; }
    // The cards of the page, top to bottom; each card's view and delete buttons are
    // named "viewPreview" and "deletePreview".
    std::vector<QWidget*> cards() const;
    AppSearchField* searchField() const { return m_search; }
    QToolButton* closeButton() const { return m_close; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QWidget* pager() const { return m_pager; }
    QString pageText() const;
    QString emptyText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    QWidget* makeCard(const PricePreview& preview);
    void showError(const QString& text);
    void removeConfirmed(const QString& id);

    AppProvider& m_app;
    ModalHost& m_modals;
    PrinterProgram& m_program;
    std::vector<PricePreview> m_all;
    std::vector<PricePreview> m_shown;
    bool m_loading = false;
    bool m_loaded = false;
    int m_page = 0;
    QLabel* m_title;
    QToolButton* m_close;
    AppSearchField* m_search;
    QStackedWidget* m_stack;
    QWidget* m_ring;
    ListEmptyState* m_empty;
    QWidget* m_cardsHolder;
    QVBoxLayout* m_cards;
    QWidget* m_pager;
    QToolButton* m_previous;
    QLabel* m_pageLabel;
    QToolButton* m_next;
};

}  // namespace korval
