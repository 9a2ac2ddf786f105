/*
 * Fills the confirm dialog with the tab-closing texts; the table's name is isolated so its
 * direction cannot disturb the sentence around it.
 */
#include "korval_pos/widgets/sell/close_tab_confirm.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_pos/l10n/sell_texts.h"

namespace korval {

CloseTabConfirm::CloseTabConfirm(const QString& tableName, QWidget* parent)
    : ConfirmDialog(SellTexts::of().tabCloseTitle(), SellTexts::of().tabCloseBound(isolated(tableName, !CommonTexts::of().isEnglish())),
                    SellTexts::of().tabCloseConfirm(), parent)
{
}

}  // namespace korval
