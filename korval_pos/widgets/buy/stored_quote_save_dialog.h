#pragma once
// The dialog that stores a cart as a numbered quote (a price preview for a customer, a
// purchase order for a supplier): the user confirms or picks the party, may add notes
// and saves. Each cart line becomes a line of the record; the tax, discount and total
// are kept as the caller gives them, not recomputed. The record is numbered and stored
// by its helper, and the dialog closes with it (a QVariant of the record). A refusal or
// failure is shown and the dialog stays open.
#include "korval_pos/services/outcome.h"
#include "korval_pos/widgets/dialogs/form_frame.h"
#include "korval_shared/models/account.h"
#include "korval_shared/utils/date_time.h"

#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;

namespace korval {

class AppProvider;
class DynamicSearchableDropdown;
class Ledger;
class ModalHost;
class BuyTexts;
struct User;

class StoredQuoteSaveDialog : public FormFrame {
    Q_OBJECT
public:
    // What differs between the kinds of quote.
    struct Kind {
        QString objectName;
        QString partyParentNo;  // the accounts offered: those under this account
        QString partyIcon;
        QString (BuyTexts::*title)() const;
        QString (BuyTexts::*partyLabel)() const;
        QString (BuyTexts::*saved)(const QString& number) const;
    };
    // The header every quote carries, as the dialog gathered it.
    struct Header {
        std::optional<Account> party;
        QString user;
        QString userName;
        double tax = 0;
        double discount = 0;
        double total = 0;
        std::optional<QString> notes;
        DateTime createdAt;
    };
    struct Stored {
        QString number;
        QVariant record;
    };

    // The record a dialog closed with, or none.
    template <class Record>
    static std::optional<Record> recordOf(const QVariant& result)
    {
        if (result.metaType() != QMetaType::fromType<Record>()) return std::nullopt;
        return result.value<Record>();
    }

    void retranslate() override;
    void save() override;

    const std::optional<Account>& chosenParty() const { return m_party; }
    // The accounts offered, in the cache's order.
    const std::vector<Account>& parties() const { return m_parties; }
    DynamicSearchableDropdown* partyPicker() const { return m_picker; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QString itemsText() const;
    QString totalText() const;

protected:
    // The parties offered are the ledger's accounts under the kind's parent.
    StoredQuoteSaveDialog(const Kind& kind, AppProvider& app, const Ledger& ledger, int lineCount, double tax,
                          double discount, double total, std::optional<Account> party, QWidget* parent);
    // Stores the kind's record made of `header` and its lines.
    virtual Outcome<Stored> store(const User& actor, const Header& header) = 0;

    AppProvider& m_app;

private:
    Header header() const;

    Kind m_kind;
    double m_tax;
    double m_discount;
    double m_total;
    std::optional<Account> m_party;
    std::vector<Account> m_parties;
    DynamicSearchableDropdown* m_picker;
    QLabel* m_partyLabel;
    QLabel* m_notesLabel;
    QPlainTextEdit* m_notes;
    QLabel* m_itemsLabel;
    QLabel* m_itemsValue;
    QLabel* m_totalLabel;
    QLabel* m_totalValue;
};

// The dialog of one kind of quote. `Quote` names the record, the cart line it is made
// from, its number and party fields, its texts and its helper; `Dialog` is the final
// class.
template <class Quote, class Dialog>
class StoredQuoteSaveDialogOf : public StoredQuoteSaveDialog {
public:
    using Record = typename Quote::Record;
    using Line = typename Quote::CartLine;
    using Helper = typename Quote::Helper;

    // The record is stored through `helper`.
    StoredQuoteSaveDialogOf(AppProvider& app, Helper& helper, const Ledger& ledger, std::vector<Line> items, double tax,
                            double discount, double total, std::optional<Account> party, QWidget* parent = nullptr)
        : StoredQuoteSaveDialog(Quote::saveKind, app, ledger, static_cast<int>(items.size()), tax, discount, total,
                                std::move(party), parent),
          m_helper(helper),
          m_items(std::move(items))
    {
    }

    // Opens the dialog; `answer` is called once, with the stored record or with none
    // when the dialog was closed without one.
    static Dialog* ask(ModalHost& modals, AppProvider& app, Helper& helper, const Ledger& ledger, std::vector<Line> items,
                       double tax, double discount, double total, std::optional<Account> party,
                       std::function<void(std::optional<Record>)> answer)
    {
        auto* dialog = new Dialog(app, helper, ledger, std::move(items), tax, discount, total, std::move(party));
        modals.open(dialog, [answer = std::move(answer)](const QVariant& result) { answer(recordOf<Record>(result)); });
        return dialog;
    }

protected:
    Outcome<Stored> store(const User& actor, const Header& header) override
    {
        Record record;
        if (header.party) {
            record.*Quote::party = header.party->id;
            record.*Quote::partyName = header.party->name;
            record.*Quote::partyTaxNo = header.party->taxNo;
        }
        record.user = header.user;
        record.userName = header.userName;
        record.tax = header.tax;
        record.discount = header.discount;
        record.total = header.total;
        record.notes = header.notes;
        record.createdAt = header.createdAt;
        for (const Line& line : m_items) record.items.push_back(Quote::quoted(line));
        const Outcome<Record> outcome = (m_helper.*Quote::create)(actor, record);
        if (!outcome) return outcome.refusals();
        return Stored{(*outcome).*Quote::number, QVariant::fromValue(*outcome)};
    }

private:
    Helper& m_helper;
    std::vector<Line> m_items;
};

}  // namespace korval
