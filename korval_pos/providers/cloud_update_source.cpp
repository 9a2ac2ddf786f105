/*
 * Asks the cloud over HTTP for the latest version and hands the callback either a well-formed
 * version text or nothing. The address is read anew at each fetch, the exchange is bounded in size
 * and time, and the body passes through versionFromReply before the caller sees it. The callback
 * runs at once when there is no address, otherwise later from the event loop. A refused reply
 * looks the same to the caller whatever the reason.
 */
#include "korval_pos/providers/cloud_update_source.h"

#include "korval_pos/services/sync/reply_size_limit.h"
#include "korval_pos/services/sync/sync_service.h"
#include "korval_shared/utils/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace korval {

namespace {

// A version reply is a few bytes; anything larger is not one.
constexpr qint64 kCloudUpdateMaxReplyBytes = 16 * 1024;

}  // namespace

CloudUpdateSource::CloudUpdateSource(std::function<std::optional<QUrl>()> baseUrl)
    : m_baseUrl(baseUrl ? std::move(baseUrl) : std::function<std::optional<QUrl>()>(&SyncService::cloudBaseUrl)),
      m_network(std::make_unique<QNetworkAccessManager>())
{
}

CloudUpdateSource::~CloudUpdateSource() = default;

std::optional<QString> CloudUpdateSource::versionFromReply(const QByteArray& body)
{
    const std::optional<Json> parsed = parseJson(body.toStdString(), kCloudUpdateMaxReplyBytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const auto found = parsed->find("version");
    // A "version" given as a number, such as 12, is refused here rather than converted.
    if (found == parsed->end() || !found->is_string()) return std::nullopt;
    const QString version = UpdateChecker::trimVersion(QString::fromStdString(found->get<std::string>()));
    // The pattern takes 1.4.2 and 1.4.2+build.7 but not "1." or "1.4-beta".
    static const QRegularExpression kShape(QStringLiteral("^[0-9]+(\\.[0-9]+)*(\\+[0-9A-Za-z.-]+)?$"));
    if (version.isEmpty() || version.size() > kMaxVersionLength || !kShape.match(version).hasMatch())
        return std::nullopt;
    return version;
}

void CloudUpdateSource::fetchLatestVersion(std::function<void(std::optional<QString>)> done)
{
    const std::optional<QUrl> base = m_baseUrl();
    if (!base) {
        done(std::nullopt);
        return;
    }
    QUrl url = *base;
    // setPath replaces the whole path, so a prefix in the base address is dropped.
    url.setPath(QStringLiteral("/public/latest-version"));
    QNetworkRequest request(url);
    // A redirect could lead off the checked address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    limitReplySize(reply, kCloudUpdateMaxReplyBytes);
    // The whole exchange, not only a pause in it, is bounded.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // abort makes the reply emit finished with an error, so a timeout ends in the same handler
    // below.
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(kTimeoutMs);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // With redirects left manual, a 302 arrives without an error; the status test is what
        // turns it away.
        if (reply->error() != QNetworkReply::NoError || status != 200 || replyTooLarge(reply)) {
            done(std::nullopt);
            return;
        }
        done(versionFromReply(replyBody(reply)));
    });
}

}  // namespace korval
