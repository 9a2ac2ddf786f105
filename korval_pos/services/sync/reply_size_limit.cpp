#include "korval_pos/services/sync/reply_size_limit.h"

#include <QNetworkReply>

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
        body += m_reply->readAll();
        if (body.size() > m_max) refuse();
    }

    void refuse()
    {
        if (tooLarge) return;
        tooLarge = true;
        body.clear();
        body.squeeze();
        if (!m_reply->isFinished()) m_reply->abort();
    }

    QByteArray body;
    bool tooLarge = false;

private:
    QNetworkReply* m_reply;
    qint64 m_max;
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
    reply->setReadBufferSize(kReadChunkBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, collector, [reply, collector, maxBytes] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes) collector->refuse();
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
    return collector->tooLarge ? QByteArray() : collector->body;
}

}  // namespace korval
