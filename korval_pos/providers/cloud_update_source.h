#pragma once
// The latest published version, as the cloud API's "/public/latest-version" gives it:
// the host's root (not under the sync prefix), without the sync headers, 12 s at most.
#include "korval_pos/providers/update_checker.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace korval {

class CloudUpdateSource : public UpdateSource {
public:
    static constexpr int kTimeoutMs = 12000;
    static constexpr int kMaxVersionLength = 32;

    // baseUrl: the cloud's address, already checked (https, or http to this machine);
    // none gives SyncService::cloudBaseUrl(), read at every fetch.
    explicit CloudUpdateSource(std::function<std::optional<QUrl>()> baseUrl = {});
    ~CloudUpdateSource() override;

    void fetchLatestVersion(std::function<void(std::optional<QString>)> done) override;

    // The version of a reply body: a JSON object whose "version" is numbers joined by
    // "." (a "+" build text allowed), at most 32 characters once trimmed; else none.
    static std::optional<QString> versionFromReply(const QByteArray& body);

private:
    std::function<std::optional<QUrl>()> m_baseUrl;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace korval
