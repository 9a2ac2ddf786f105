#pragma once
// The two settings pages of the cash-desk options held by the app state: the quick
// amounts the payment dialog offers, and the sell and buy screen layouts. Both draw
// from the app state on every change and keep nothing of their own.
#include "korval_pos/widgets/fields/number_field.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <QList>
#include <QString>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace korval {

class AppProvider;

// The whole amount a typed value stands for: halves away from zero (12.5 gives "13").
// None for text the number field refuses as an amount.
std::optional<QString> quickAmountText(const QString& typed);

// Asks for one amount of 0 or more; finishes with the typed text, or no result.
class QuickAmountDialog : public DialogCard {
    Q_OBJECT
public:
    explicit QuickAmountDialog(QWidget* parent = nullptr);
    NumberField* field() const { return m_field; }
    QPushButton* okButton() const { return m_ok; }
    QLabel* error() const { return m_error; }

private:
    void confirm();
    NumberField* m_field;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QLabel* m_error;
};

class QuickActionsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    QuickActionsPanel(AppProvider& app, ModalHost& modals, QWidget* parent = nullptr);

    void rebuild();
    // Only the administrator may add amounts; everyone may remove them.
    bool canAdd() const;
    QPushButton* addButton() const { return m_addButton; }
    // The amount cards in their shown (sorted) order.
    QList<QPushButton*> amountCards() const;
    QLabel* emptyNotice() const { return m_empty; }

    void askAmount();
    void askRemove(const QString& amount);

private:
    AppProvider& m_app;
    ModalHost& m_modals;
    QScrollArea* m_scroll;
    QWidget* m_content = nullptr;
    QPushButton* m_addButton = nullptr;
    QLabel* m_empty = nullptr;
};

class ScreenLayoutPanel : public QWidget {
    Q_OBJECT
public:
    explicit ScreenLayoutPanel(AppProvider& app, QWidget* parent = nullptr);
    void rebuild();
    // The cards: sell categorized, sell normal, buy categorized, buy normal.
    QPushButton* card(int index) const { return m_cards[index]; }

    static constexpr int kChangeMs = 200;

private:
    // t: 0 plain, 1 highlighted as the active card.
    void styleCard(int index, qreal t);

    AppProvider& m_app;
    QLabel* m_heading;
    QLabel* m_sellHeading;
    QLabel* m_buyHeading;
    QPushButton* m_cards[4];
    qreal m_highlight[4] = {-1, -1, -1, -1};  // -1: not drawn yet
    QPointer<QVariantAnimation> m_changes[4];
};

}  // namespace korval
