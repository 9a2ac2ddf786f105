/*
 * Turns a shift's sale documents into totals and hands them to the roll layout. The summary must
 * be filled before the layout reads it, and the caller keeps it afterwards.
 */
#include "korval_pos/services/shift_closing.h"

#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_shared/documents/currency_sign.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/session_utils.h"

namespace korval {

QString writeShiftReport(const SessionHelper& sessions, const std::optional<Device>& shop, const Session& shift,
                         const DateTime& end, SessionUtils& summary)
{
    // Checked first, so a missing shop record leaves summary unchanged.
    if (!shop) throw ShiftClosingError("no shop record to print the report with");
    summary.generateFromGroups(sessions.shiftDocuments(shift, end));
    return Invoice80::createSession(kCurrencySign, *shop, end, pdf::bundledFont(pdf::BundledFont::Regular), summary,
                                    shift.started);
}

}  // namespace korval
