#pragma once
// Stores one file, "PLU.TXT", on a scale's FTP server: passive mode without EPSV, image
// type, no change of folder, the data connection to the control connection's peer
// whatever address PASV names. Blocking: it runs on a push's worker thread.
#include <QByteArray>
#include <QString>

#include <optional>

namespace korval {

struct ScaleFtpLimits {
    int connectMs = 8000;  // the control connection, and the login that follows it
    int replyMs = 15000;   // each reply (whole seconds: the library counts in seconds)
    int dataMs = 20000;    // the data connection standing still
    int lastReplyMs = 2000;  // the answer to QUIT, which is not waited for longer
};

class ScaleFtpClient {
public:
    using Limits = ScaleFtpLimits;

    ScaleFtpClient(QString host, int port, Limits limits);

    // None once the file is stored; otherwise why not, as the scale's user reads it:
    // "FTP <step> failed: <reply>", "FTP reply timeout", "control socket closed", or the
    // connection's own error.
    std::optional<QString> storeFile(const QByteArray& bytes, const std::optional<QString>& user,
                                     const std::optional<QString>& password) const;

    // Sent when no password is given: the customary form of an anonymous password.
    static constexpr const char* kAnonymousPassword = "anonymous@";

private:
    QString m_host;
    int m_port;
    Limits m_limits;
};

}  // namespace korval
