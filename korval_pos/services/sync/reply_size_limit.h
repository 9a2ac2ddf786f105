#pragma once
// The cloud's REST replies are held in memory whole: one larger than any real table is
// refused before it is read in.
#include <QByteArray>
#include <QtGlobal>

class QNetworkReply;

namespace korval {

inline constexpr qint64 kMaxCloudReplyBytes = 16 * 1024 * 1024;

// Takes the reply's body in as it arrives (the network layer reads only a little ahead
// of it) and aborts the reply as soon as its announced length or the bytes received
// would pass the limit, whether the length was announced or not: no more than the limit
// and a read-ahead of 256 KiB is ever held. Call right after sending.
void limitReplySize(QNetworkReply* reply, qint64 maxBytes = kMaxCloudReplyBytes);
// Whether the limit ended the reply.
bool replyTooLarge(const QNetworkReply* reply);
// The body taken in so far (all of it once the reply has finished); empty when refused.
QByteArray replyBody(QNetworkReply* reply);

}  // namespace korval
