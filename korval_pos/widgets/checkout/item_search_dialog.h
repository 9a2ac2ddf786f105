#pragma once
// The modal pickers of one catalogue item: goods here (SearchItemDialog), services in
// service_search_dialog.h, both this one view. A first list shows before anything is
// typed; 300 ms after the last keystroke, or at once on Enter, the trimmed text is
// searched in the names, English names, unit barcodes and category names. Only the
// answer to the text typed last counts: an answer that comes after a newer keystroke
// is dropped. A failed search shows "Search failed" and an empty list; the detail goes
// to the log. A tap on a card closes with its item; the close button, Escape or a click
// beside the dialog close with nothing.
#include "korval_pos/widgets/latest_question.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_shared/models/item.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace korval {

class AppSearchField;
class ItemHelper;
class ProgressRing;
class SellTexts;
class SlideIn;

// Where a search dialog reads. An answer may come after newer questions (a lookup served
// elsewhere answers late); none means the read failed, its detail already logged.
struct CatalogueSearch {
    using Answer = std::function<void(std::optional<std::vector<Item>>)>;
    static constexpr int kResultLimit = 100;

    std::function<void(Answer)> firstList;
    std::function<void(const QString& text, Answer)> search;

    // Goods (type "item") of the shop's database: first the 10 created last, newest first;
    // then at most 100 matches, oldest first, without the excluded ids.
    static CatalogueSearch goods(const ItemHelper& items, QStringList excludedIds = {});
    // Services: first the 15 first by Arabic name; at most 100 matches by Arabic name.
    static CatalogueSearch services(const ItemHelper& items);
};

class CatalogueSearchDialog : public DialogCard {
    Q_OBJECT
public:
    // What the goods and services pickers show differently.
    struct Look {
        QString icon;
        QString title;
        QString subtitle;  // none when empty
        QString hint;
        QString noneFound;
        QString noneFoundHint;
        QString idle;      // the empty state before a search
        QString idleHint;  // none when empty
        QString placeholder;
        bool goods = true;  // stock and price on the cards; else the category and an add sign
    };
    using LookOf = Look (*)(const SellTexts&);

    static constexpr int kPauseMs = 300;
    static constexpr int kOpenMs = 300;
    static constexpr int kSlideMs = 400;

    // Opens the dialog; chosen gets the picked item, or nothing when it was closed without one.
    static void ask(ModalHost& modals, CatalogueSearchDialog* dialog, std::function<void(std::optional<Item>)> chosen);

    QLineEdit* searchField() const;
    QToolButton* closeButton() const { return m_close; }
    // "Clear Search" of the empty state after a search.
    QPushButton* clearSearchButton() const { return m_clearSearch; }
    // The items on screen: the search results once searched, else the first list.
    const std::vector<Item>& shownItems() const { return m_searched ? m_results : m_first; }
    const std::vector<QPushButton*>& cards() const { return m_cards; }
    bool isLoading() const { return m_loading; }
    bool isSearched() const { return m_searched; }
    bool isSearchPending() const;
    // The empty state's title, or nothing while cards are shown.
    std::optional<QString> emptyState() const;
    std::optional<Item> chosen() const { return m_chosen; }
    void retranslate() override;

    QSize sizeHint() const override;

    // The name with each occurrence of the text (letters of either case alike) marked:
    // rich text, everything else escaped. An empty text leaves the name plain.
    static QString highlighted(const QString& name, const QString& text);

protected:
    CatalogueSearchDialog(CatalogueSearch source, LookOf look, QWidget* parent);

private:
    void onSearchChanged(const QString& text);
    void performSearch();
    void clearSearch();
    void select(std::size_t index);
    void refresh();
    QPushButton* makeCard(const Item& item);

    CatalogueSearch m_source;
    LookOf m_lookOf;
    Look m_look;
    QString m_text;  // as typed, not trimmed
    std::vector<Item> m_first;
    std::vector<Item> m_results;
    bool m_searched = false;
    bool m_loading = false;
    std::optional<Item> m_chosen;
    LatestQuestion m_question;
    LatestQuestion m_firstLoad;
    QTimer* m_pause;

    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QToolButton* m_close;
    AppSearchField* m_field;
    SlideIn* m_slide;
    QLabel* m_fieldIcon;
    ProgressRing* m_spinner;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QWidget* m_empty;
    QLabel* m_emptyTitle;
    QLabel* m_emptyHint;
    QPushButton* m_clearSearch;
    std::vector<QPushButton*> m_cards;
};

class SearchItemDialog : public CatalogueSearchDialog {
    Q_OBJECT
public:
    explicit SearchItemDialog(CatalogueSearch source, QWidget* parent = nullptr);
};

}  // namespace korval
