#include "korval_pos/widgets/sell/close_tab_confirm.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/strings.h"

namespace korval {

CloseTabConfirm::CloseTabConfirm(const QString& tableName, QWidget* parent)
    : ConfirmDialog(S::of().tabCloseTitle(), S::of().tabCloseBound(isolated(tableName, !S::of().isEnglish())),
                    S::of().tabCloseConfirm(), parent)
{
}

}  // namespace korval
