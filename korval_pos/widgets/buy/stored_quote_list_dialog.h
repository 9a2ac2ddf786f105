#pragma once
// The stored quotes of one kind (price previews, purchase orders), newest first, read
// once when the dialog opens: search by number or party name (lower-cased, the text as
// typed), ten cards a page, each with its document (viewed and printed) and its
// deletion after a question. A tap on a card closes the dialog with that record and its
// lines; the close button, Escape or a click beside it close without one.
#include "korval_pos/services/outcome.h"
#include "korval_pos/widgets/buy/stored_quote_save_dialog.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/utils/date_time.h"

#include <QVariant>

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
class PrintService;
class BuyTexts;
class ViewInvoice;
struct Device;
struct User;

class StoredQuoteListDialog : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    // What differs between the kinds of quote.
    struct Kind {
        QString objectName;
        // Names the card buttons "view<stem>" and "delete<stem>".
        QString stem;
        // The role named when nobody is signed in to delete.
        QString role;
        QString (BuyTexts::*title)() const;
        QString (BuyTexts::*noneFound)() const;
        QString (BuyTexts::*deleteTitle)() const;
        QString (BuyTexts::*deleted)() const;
    };
    // One stored quote as a card shows it; `record` is what a pick hands back.
    struct Entry {
        std::optional<QString> id;
        QString number;
        std::optional<QString> party;
        double total = 0;
        DateTime createdAt;
        bool hasLines = false;
        QVariant record;
    };

    void retranslate() override;
    QSize sizeHint() const override;

    // Reads every record with its lines (also run once after the first frame).
    void load();
    void filter(const QString& text);
    void setPage(int page);
    // Asks, then deletes the record and drops it from the lists.
    void remove(const Entry& entry);
    // Writes the record's document and shows it with "Print".
    void view(const Entry& entry);
    void pick(const Entry& entry);

    bool isLoading() const { return m_loading; }
    int page() const { return m_page; }
    int totalPages() const;
    const std::vector<Entry>& shownEntries() const { return m_shown; }
    // The cards of the page, top to bottom.
    std::vector<QWidget*> cards() const;
    AppSearchField* searchField() const { return m_search; }
    QToolButton* closeButton() const { return m_close; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QWidget* pager() const { return m_pager; }
    QString pageText() const;
    QString emptyText() const;

protected:
    StoredQuoteListDialog(const Kind& kind, AppProvider& app, ModalHost& modals, PrintService& printing,
                          QWidget* parent);

    // Every record, newest first, each with its lines.
    virtual std::vector<Entry> readAll() const = 0;
    // The record with its lines, or none when it is gone.
    virtual std::optional<Entry> readOne(const QString& id) const = 0;
    virtual Outcome<Done> erase(const User& actor, const QString& id) = 0;
    virtual void showDocumentOf(const QVariant& record) = 0;

    // What a document writer of Invoice80 is given besides the record.
    using Writer = std::function<QString(const QString& currency, const Device& shop, const QByteArray& font,
                                         const std::optional<QByteArray>& logo)>;
    // Writes the document and shows it with "Print" (the primary printer through the
    // application's printing, which tells when there is none); `closed` runs when the
    // view closes. Throws when the document cannot be written (no device record, an
    // unwritable folder).
    static ViewInvoice* openDocument(ModalHost& modals, AppProvider& app, PrintService& printing, const Writer& write,
                                     std::function<void()> closed);

    void showEvent(QShowEvent* event) override;

    AppProvider& m_app;
    ModalHost& m_modals;
    PrintService& m_printing;

private:
    void rebuild();
    QWidget* makeCard(const Entry& entry);
    void showError(const QString& text);
    void removeConfirmed(const QString& id);

    Kind m_kind;
    std::vector<Entry> m_all;
    std::vector<Entry> m_shown;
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

// The list of one kind of quote; see StoredQuoteSaveDialogOf for `Quote` and `Dialog`.
template <class Quote, class Dialog>
class StoredQuoteListDialogOf : public StoredQuoteListDialog {
public:
    using Record = typename Quote::Record;
    using Helper = typename Quote::Helper;

    // The records are read and deleted through `helper`; a viewed document is printed on
    // the primary printer through the shop's print queue.
    StoredQuoteListDialogOf(AppProvider& app, Helper& helper, ModalHost& modals, PrintService& printing,
                            QWidget* parent = nullptr)
        : StoredQuoteListDialog(Quote::listKind, app, modals, printing, parent), m_helper(helper)
    {
    }

    // Opens the dialog; `answer` is called once, with the picked record or with none.
    static Dialog* ask(ModalHost& modals, AppProvider& app, Helper& helper, PrintService& printing,
                       std::function<void(std::optional<Record>)> answer)
    {
        auto* dialog = new Dialog(app, helper, modals, printing);
        modals.open(dialog, [answer = std::move(answer)](const QVariant& result) {
            answer(StoredQuoteSaveDialog::recordOf<Record>(result));
        });
        return dialog;
    }

    // Writes the record's 80 mm document and shows it with "Print"; `closed` runs when
    // the view closes. Throws when the document cannot be written.
    static ViewInvoice* showDocument(ModalHost& modals, AppProvider& app, PrintService& printing,
                                     const Record& record, std::function<void()> closed)
    {
        return openDocument(
            modals, app, printing,
            [&record](const auto&... inputs) { return Quote::writeDocument(inputs..., record); }, std::move(closed));
    }

    std::vector<Record> shownRecords() const
    {
        std::vector<Record> out;
        for (const Entry& e : shownEntries()) out.push_back(e.record.template value<Record>());
        return out;
    }

protected:
    std::vector<Entry> readAll() const override
    {
        std::vector<Entry> out;
        for (const Record& r : (m_helper.*Quote::findAll)({})) out.push_back(entryOf(r));
        return out;
    }
    std::optional<Entry> readOne(const QString& id) const override
    {
        const std::optional<Record> r = (m_helper.*Quote::find)(id);
        if (!r) return std::nullopt;
        return entryOf(*r);
    }
    Outcome<Done> erase(const User& actor, const QString& id) override
    {
        return (m_helper.*Quote::remove)(actor, id);
    }
    void showDocumentOf(const QVariant& record) override
    {
        showDocument(m_modals, m_app, m_printing, record.value<Record>(), {});
    }

private:
    Helper& m_helper;

    static Entry entryOf(const Record& r)
    {
        return {.id = r.id,
                .number = r.*Quote::number,
                .party = r.*Quote::partyName,
                .total = r.total,
                .createdAt = r.createdAt,
                .hasLines = !r.items.empty(),
                .record = QVariant::fromValue(r)};
    }
};

}  // namespace korval
