#include "korval_pos/services/shift_closing.h"

#include "korval_pos/services/database_service.h"
#include "korval_pos/services/helpers/sales/session_helper.h"
#include "korval_pos/services/sqlite_database.h"
#include "korval_shared/documents/invoice_80.h"
#include "korval_shared/documents/pdf_kit/pdf_kit.h"
#include "korval_shared/utils/session_utils.h"

namespace korval {

QString writeShiftReport(DatabaseService& database, const Session& shift, const DateTime& end, SessionUtils& summary)
{
    if (!database.device) throw ShiftClosingError("no shop record to print the report with");
    summary.generateFromGroups(database.sessionHelper->shiftDocuments(shift, end));
    // Any text switches the currency sign on.
    return Invoice80::createSession(QStringLiteral("ج.س"), *database.device, end,
                                    pdf::bundledFont(pdf::BundledFont::Regular), summary, shift.started);
}

Session closeAndOpenShift(DatabaseService& database, const Session& shift, const DateTime& end, const User& user)
{
    SqliteDatabase::Transaction tx(database.database());
    Session closed = shift;
    closed.finished = end;
    if (!database.sessionHelper->updateSession(closed)) throw ShiftClosingError("the shift is no longer stored");
    auto next = database.sessionHelper->createSession(
        Session{.user = user.id.value_or(QString()), .userName = user.name, .started = end});
    if (!next) throw ShiftClosingError("the next shift was refused");
    tx.commit();
    return *next;
}

}  // namespace korval
