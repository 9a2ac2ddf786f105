#pragma once
// Asks before a tab holding a table's open order is closed: true after "Close"; no
// result after "Cancel", Escape or a click beside it. The stored order stays either way.
#include "korval_pos/widgets/dialogs/confirm_dialog.h"

namespace korval {

class CloseTabConfirm : public ConfirmDialog {
    Q_OBJECT
public:
    explicit CloseTabConfirm(const QString& tableName, QWidget* parent = nullptr);
};

}  // namespace korval
