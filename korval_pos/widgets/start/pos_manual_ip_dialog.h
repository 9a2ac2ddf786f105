#pragma once
// The primary's address typed by hand: the trimmed text after "Probe"; no result after
// Cancel, Escape or a click beside it.
#include "korval_pos/widgets/shell/modal_host.h"

class QLineEdit;
class QPushButton;

namespace korval {

class PosManualIpDialog : public DialogCard {
    Q_OBJECT
public:
    explicit PosManualIpDialog(QWidget* parent = nullptr);
    QLineEdit* addressField() const { return m_address; }
    QPushButton* probeButton() const { return m_probe; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QLineEdit* m_address;
    QPushButton* m_probe;
    QPushButton* m_cancel;
};

}  // namespace korval
