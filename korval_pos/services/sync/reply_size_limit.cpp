#include "korval_pos/services/sync/reply_size_limit.h"

#include <QList>
#include <QNetworkReply>

#include <utility>

namespace korval {

namespace {

constexpr char kCollectorName[] = "korvalReplyBody";
constexpr qint64 kReadChunkBytes = 256 * 1024;

// Lives as the reply's child, so it goes with the reply.
class BodyCollector : public QObject {
public:
    BodyCollector(QNetworkReply* reply, qint64 maxBytes) : QObject(reply), m_reply(reply), m_max(maxBytes)
    {
        setObjectName(QLatin1String(kCollectorName));
    }

    void take()
    {
        if (tooLarge) return;
        // Refused before the bytes are taken in: nothing past the limit is ever held.
        if (m_size + m_reply->bytesAvailable() > m_max) {
            refuse();
            return;
        }
        // Kept as the pieces they came in: growing one buffer would copy all of it again
        // and again.
        QByteArray piece = m_reply->readAll();
        m_size += piece.size();
        if (!piece.isEmpty()) m_pieces.append(std::move(piece));
    }

    void expect(qint64 announced)
    {
        if (announced > m_max) refuse();
    }

    void refuse()
    {
        if (tooLarge) return;
        tooLarge = true;
        m_pieces.clear();
        m_size = 0;
        if (!m_reply->isFinished()) m_reply->abort();
    }

    QByteArray body()
    {
        if (m_pieces.size() > 1) {
            QByteArray whole;
            whole.reserve(m_size);
            for (const QByteArray& piece : std::as_const(m_pieces)) whole += piece;
            m_pieces = {whole};
        }
        return m_pieces.isEmpty() ? QByteArray() : m_pieces.front();
    }

    bool tooLarge = false;

private:
    QNetworkReply* m_reply;
    qint64 m_max;
    QList<QByteArray> m_pieces;
    qint64 m_size = 0;
};

BodyCollector* collectorOf(const QNetworkReply* reply)
{
    return dynamic_cast<BodyCollector*>(reply->findChild<QObject*>(QLatin1String(kCollectorName),
                                                                    Qt::FindDirectChildrenOnly));
}

}  // namespace

void limitReplySize(QNetworkReply* reply, qint64 maxBytes)
{
    auto* collector = new BodyCollector(reply, maxBytes);
    // The network thread reads no further ahead than this. A request with a body starts
    // only from the event loop, and the network thread learns of a size set before then
    // not at all: it would read the whole reply as fast as it comes. So the size is set
    // again from the event loop, after the start (the same receiver, so in this order).
    reply->setReadBufferSize(kReadChunkBytes);
    QMetaObject::invokeMethod(reply, [reply] { reply->setReadBufferSize(kReadChunkBytes); }, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, collector, [reply, collector] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid()) collector->expect(announced.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, collector, [collector] { collector->take(); });
}

bool replyTooLarge(const QNetworkReply* reply)
{
    const BodyCollector* collector = collectorOf(reply);
    return collector && collector->tooLarge;
}

QByteArray replyBody(QNetworkReply* reply)
{
    BodyCollector* collector = collectorOf(reply);
    if (!collector) return reply->readAll();
    collector->take();
    return collector->tooLarge ? QByteArray() : collector->body();
}

}  // namespace korval
