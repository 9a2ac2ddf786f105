#include "korval_pos/services/shift_closing.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_shared/documents/currency_sign.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/session_utils.h"

namespace korval {

QString writeShiftReport(const SessionHelper& sessions, const std::optional<Device>& shop, const Session& shift,
                         const DateTime& end, SessionUtils& summary)
{
    if (!shop) throw ShiftClosingError("no shop record to print the report with");
    summary.generateFromGroups(sessions.shiftDocuments(shift, end));
    return Invoice80::createSession(kCurrencySign, *shop, end, pdf::bundledFont(pdf::BundledFont::Regular), summary,
                                    shift.started);
}

QString writeShiftReport(DatabaseService& database, const Session& shift, const DateTime& end, SessionUtils& summary)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return writeShiftReport(*database.sessionHelper, database.device, shift, end, summary);
#pragma GCC diagnostic pop
}

}  // namespace korval
