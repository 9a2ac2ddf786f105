/*
 * Wraps a value in U+2068 and U+2069 for right-to-left text; an empty value gets no marks.
 */
#include "korval_pos/l10n/bidi_isolate.h"

namespace korval {

namespace {
const QChar kFirstStrongIsolate(0x2068);
const QChar kPopIsolate(0x2069);
}  // namespace

QString isolated(const QString& value, bool rightToLeft)
{
    if (!rightToLeft || value.isEmpty()) return value;
    return kFirstStrongIsolate + value + kPopIsolate;
}

}  // namespace korval
