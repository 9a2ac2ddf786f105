#pragma once
// Arguments that tell apart refusals sharing one code, for the texts that word them.
#include <QLatin1String>

namespace korval {

// With RefusalCode::DelayedWithoutCustomer: a debit note's raise named as owed by an
// account that is no customer's own (a heading, the till, an account gone), not a
// delayed sale without a customer.
inline constexpr QLatin1String kOwedByNoCustomer("debitNoteOwedBy");

}  // namespace korval
