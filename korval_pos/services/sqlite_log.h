#pragma once
// The write-ahead log's size. A report's long read keeps the log from starting again
// while the till sells, so it grows; it would keep that size until the last connection
// closes.
#include <QString>

namespace korval {

// What the log keeps of its size once it has been copied back: the journal_size_limit
// of every connection SqliteDatabase::open makes.
inline constexpr long long kLogSizeLimit = 16LL * 1024 * 1024;

// After a long read has let go of its snapshot: copies the log back into the file and
// cuts it to nothing when no reader or writer holds it. The copy never takes the
// writer's lock; the cut takes it only once nothing is left to copy, so a till's sale
// never waits for the copy. A till's commit in the way is waited out for up to
// `patienceMs` (off the UI thread), trying again every few milliseconds; after that it
// copies what it can (the next commits' checkpoints finish it). Never throws; a file
// that cannot be written is left alone.
void checkpointLog(const QString& path, int patienceMs = 0);
// How long a worker that let go of a long read waits for the till to cut the log.
inline constexpr int kCutPatienceMs = 1000;

}  // namespace korval
