#pragma once
// Asks before a tab holding a table's open order is closed: true after "Close"; no
// result after "Cancel", Escape or a click beside it. The stored order stays either way.
#include "korval_pos/widgets/shell/modal_host.h"

class QLabel;
class QPushButton;

namespace korval {

class CloseTabConfirm : public DialogCard {
    Q_OBJECT
public:
    explicit CloseTabConfirm(const QString& tableName, QWidget* parent = nullptr);
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString question() const;

private:
    QLabel* m_question;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

}  // namespace korval
