#pragma once
// The type-ahead account field: searches the accounts its owner hands it, by number
// prefix first and by name second, in a floating list under the field that the keyboard
// walks (Down, Up, Enter, Escape). It reads nothing itself; the owner keeps the list and
// learns each choice, or that the choice was dropped, through `changed`. Its texts are
// Arabic, as the voucher screen that uses it.
#include "korval_shared/models/account.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace korval {

class AccountAutocompletePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListTop = 56;
    static constexpr int kListWidth = 320;
    static constexpr int kListMaxHeight = 280;

    explicit AccountAutocompletePicker(QWidget* parent = nullptr);
    ~AccountAutocompletePicker() override;

    // In the owner's order; the owner's choice survives a new list while it still fits.
    void setAccounts(std::vector<Account> accounts);
    // None or empty offers every account. A choice outside a new set is dropped.
    void setAllowedSubTypes(const QStringList& subTypes);
    // The owner's choice; the field shows it when it is another account than before.
    void setValue(const std::optional<Account>& account);
    const std::optional<Account>& value() const { return m_value; }
    void setShowBalance(bool on);
    void setLabel(const QString& label);
    void setMaxSuggestions(int count) { m_maxSuggestions = count; }

    // "accountNo — name".
    static QString displayLabel(const Account& account);
    // Two decimals, no grouping.
    static QString balanceText(double balance);
    // The accounts the query offers, at most the limit: number prefixes first, then names
    // holding the query, each group in the given order.
    static std::vector<Account> matches(const std::vector<Account>& accounts, const QStringList& subTypes,
                                        const QString& query, int limit);

    QLineEdit* field() const { return m_field; }
    QToolButton* clearButton() const { return m_clear; }
    QLabel* balanceChip() const { return m_chip; }
    QFrame* listView() const { return m_popup.data(); }
    bool isOpen() const;
    const std::vector<Account>& suggestions() const { return m_suggestions; }
    int highlighted() const { return m_highlighted; }
    // The rows shown, top to bottom (the "no match" line when there is none).
    QStringList shownTexts() const;

signals:
    void changed(const std::optional<Account>& account);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool fits(const Account& account) const;
    void runQuery(const QString& text);
    void select(const Account& account);
    void drop();
    void open();
    void close();
    void place();
    void redraw();
    void showValue();
    bool handleKey(QKeyEvent* event);

    std::vector<Account> m_accounts;
    QStringList m_subTypes;
    std::optional<Account> m_value;
    bool m_showBalance = false;
    int m_maxSuggestions = 8;
    std::vector<Account> m_suggestions;
    int m_highlighted = 0;

    QLabel* m_label;
    QLineEdit* m_field;
    QToolButton* m_clear;
    QLabel* m_chip;
    QPointer<QFrame> m_popup;  // on the window while open
    QListWidget* m_list;
};

}  // namespace korval
