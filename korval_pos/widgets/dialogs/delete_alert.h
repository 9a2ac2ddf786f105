#pragma once
// The one dialog that confirms and carries out the deletion of a record. The caller
// gives the record's name and the operation; the dialog closes with true once the
// record is gone, with false after Cancel, the close button or a failed deletion, and
// without a result when dismissed from outside. A refused deletion shows the reason.
#include "korval_pos/services/outcome.h"
#include "korval_pos/widgets/shell/modal_host.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class RefusalTexts;

class DeleteAlert : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kResultMs = 1500;       // success, or nothing was deleted
    static constexpr int kErrorResultMs = 2000;  // the operation refused (the reason to read) or threw
    static constexpr int kFadeMs = 400;
    static constexpr int kScaleMs = 300;

    // How many records were deleted (none: it failed without a reason), or why the
    // store refused; it may also throw (a database failure).
    using DeleteOperation = std::function<Outcome<int>()>;

    // How an area words its own refusals; an empty text leaves the general wording.
    using RefusalWording = std::function<QString(const Refusal&, const RefusalTexts&)>;

    DeleteAlert(const QString& name, DeleteOperation operation, QWidget* parent = nullptr,
                RefusalWording wording = {});
    void retranslate() override;
    // The warning under the question, worded anew at each change of language; without
    // one, the general "cannot be undone".
    void setNotice(std::function<QString()> notice);
    QString noticeText() const;

    enum class State { Confirm, Deleting, Succeeded, Failed };
    State state() const { return m_state; }

    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    QString contentTitle() const;
    // The content sentence as plain text (the label shows it with the name in bold).
    QString contentText() const;
    // The reason of a deletion that was refused or failed with an error; empty otherwise.
    QString errorText() const;

private:
    void startDelete();
    void setState(State state);
    void finishLater(int ms, bool result);

    QString m_name;
    QString m_plainText;  // the content sentence without its markup
    QString m_reason;     // why the deletion failed, when the operation threw saying so
    std::optional<Refusal> m_refusal;  // why the store refused it
    DeleteOperation m_operation;
    RefusalWording m_wording;
    std::function<QString()> m_noticeText;
    State m_state = State::Confirm;
    QLabel* m_headerTitle;
    QToolButton* m_close;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_notice;
    QLabel* m_error;
    QWidget* m_buttons;
    QPushButton* m_cancel;
    QPushButton* m_delete;
};

}  // namespace korval
