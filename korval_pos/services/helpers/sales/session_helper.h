#pragma once
// Table "sessions": the cashiers' shifts. A shift belongs to one user and is open until
// it has a `finished` time; a user holds at most one open shift. Shifts are never
// deleted.
#include "korval_pos/services/helpers/data_access_helper.h"
#include "korval_pos/services/outcome.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/session.h"
#include "korval_shared/utils/session_utils.h"
#include "korval_shared/utils/list_query.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace korval {

class SalesHelper;
struct User;

class SessionHelper : public DataAccessHelper {
public:
    static constexpr int kPageSize = 12;

    SessionHelper(SqliteDatabase& database, DatabaseListener* listener, SalesHelper& sales);

    std::optional<Session> findSession(const QString& id) const;
    // At most 12 shifts from the offset, newest first ("id DESC": ids begin with their
    // creation time).
    std::vector<Session> findSessions(const Filter& filter, int offset) const;
    long long countSessions(const Filter& filter) const;
    // One page of shifts, newest first, whose user name holds the query's text
    // literally, and the number of all that match. The query's sort and days are not
    // used.
    ListPage<Session> listSessions(const ListQuery& query) const;
    // Of all the shifts listSessions counts for the query, those still open.
    long long countOpenSessions(const ListQuery& query) const;
    // A shift belongs to the device that opened it: the shifts below are this device's
    // own (opened here, before or after pairing), never another till's that a recovery
    // brought in.
    // The user's open shift on this device, or none.
    std::optional<Session> getUserActiveSession(const QString& userId) const;
    // An open shift of any user on this device, or none.
    std::optional<Session> openedSessions() const;
    // This device's shift with this id; none for another device's.
    std::optional<Session> findOwnSession(const QString& id) const;
    // The cloud document of this device's shift, naming its device as "device"; none for
    // another device's shift, which is never sent from here.
    std::optional<Json> ownShiftDocument(const QString& id) const;
    // The sale documents of the shift: its own user's, created from its start to `end`
    // (open table orders are not sales). Another user's shift at the same time is theirs.
    std::vector<Sell> findShiftSales(const Session& shift, const DateTime& end) const;
    // The stored type of each sale the documents correct, by its id: how a refund left.
    QHash<QString, QString> correctedSaleTypes(const std::vector<Sell>& documents) const;
    // The same documents as findShiftSales, summed by the database in groups of user,
    // type and corrected sale's type, in the order their users first occur: what the
    // shift report needs, without reading each document and its lines.
    std::vector<ShiftDocuments> shiftDocuments(const Session& shift, const DateTime& end) const;

    // Opens `owner`'s shift from `started`, under the owner's id and name; the check and
    // the insert are one transaction. Anyone opens their own shift; another's needs
    // "closeSession" (MissingRole). Refused, nothing written: ShiftInvalid when the owner
    // is not a stored user or has no name; ShiftAlreadyOpen (the owner's name) while the
    // owner has an open shift.
    Outcome<Session> openShift(const User& actor, const User& owner, const DateTime& started);
    // Closes the stored shift `shiftId` at `end` and opens `nextOwner`'s next shift from
    // that same time, both or neither. Refused, nothing written: MissingRole
    // "closeSession"; RecordMissing when the shift is not stored; ShiftInvalid when it
    // is closed already or `end` comes before its start; openShift's refusals.
    Outcome<Session> closeAndOpen(const User& actor, const QString& shiftId, const DateTime& end,
                                  const User& nextOwner);

    QStringList validateSession(const Session& session) const;

private:
    // Shifts are opened and closed as a user, through openShift and closeAndOpen.
    friend struct SessionRawWrites;  // tests that need a shift as it is stored

    // Opens the shift: refused (reported, none) when it fails validation or its user
    // already has an open shift. The check and the insert are one transaction.
    std::optional<Session> createSession(const Session& session);
    // Saves the whole shift (closing one sets `finished`); none when no row has its id.
    std::optional<Session> updateSession(const Session& session);
    // The uuid of this device's record; empty before pairing.
    QString thisDevice() const;
    // closeAndOpen once its role is checked.
    Outcome<Session> rollShift(const QString& shiftId, const DateTime& end, const User& nextOwner);
    Outcome<Session> insertShift(const Session& shift);

    SalesHelper& m_sales;
};

}  // namespace korval
