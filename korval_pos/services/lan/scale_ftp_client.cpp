/*
 * Uploads a byte array to a scale as /PLU.TXT over FTP, blocking until libcurl has finished, and
 * answers with nothing on success or an error text. libcurl drives the protocol while its debug
 * callback feeds each command and reply line into a transcript shared by the callbacks. That
 * transcript checks every reply against the step it belongs to and keeps the first refusal, which
 * the progress callback turns into an abort. After the transfer the transcript also decides which
 * error text fits.
 */
#include "korval_pos/services/lan/scale_ftp_client.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace korval {

namespace {

// The control connection as far as the error texts need it: the last command's name
// and the last whole reply. The PASS argument is never kept.
struct ScaleFtpTranscript {
    QString step = QStringLiteral("banner");
    bool awaiting = true;  // a reply is owed: the banner, a command's, or the transfer's after 150
    std::optional<int> lastCode;
    QString lastReply;
    // The lines of a multi-line reply so far, each ended by a line feed; emptied when its closing
    // line arrives.
    QString collecting;
    bool inMultiLine = false;
    // The first reply that is not the one its step waits for: the library lets some
    // pass (any 2xx to PASS, for one), the scales' rules do not.
    std::optional<QString> refusal;
    // Invalid until QUIT is sent, which keeps the progress callback's time limit from applying
    // earlier.
    QElapsedTimer sinceQuit;
    int lastReplyMs = 0;
};

bool scaleFtpExpected(const QString& step, int code);
QString scaleFtpShort(QString text);

// Takes one line of a reply. "230-Welcome" opens a multi-line reply, a following "hello" is added
// to it, and "230 Done" closes it, so lastReply holds all three lines and lastCode is 230. Only a
// closing line, with a space after the code, updates the code, clears awaiting and is judged. A
// line without a code is dropped outside a multi-line reply.
void scaleFtpOnReplyLine(ScaleFtpTranscript& t, const QString& line)
{
    static const QRegularExpression kReplyLine(QStringLiteral("^(\\d{3})([- ])(.*)$"));
    const auto match = kReplyLine.match(line);
    if (!match.hasMatch()) {
        if (t.inMultiLine) t.collecting += line + QLatin1Char('\n');
        return;
    }
    if (match.captured(2) == QLatin1String("-")) {
        t.inMultiLine = true;
        t.collecting = line + QLatin1Char('\n');
        return;
    }
    const int code = match.captured(1).toInt();
    t.lastReply = (t.inMultiLine ? t.collecting + line : line).trimmed();
    t.lastCode = code;
    t.inMultiLine = false;
    t.collecting.clear();
    t.awaiting = false;
    // Judged before the step moves on below: a 150 is right for STOR but would be a refusal for
    // "transfer". Later refusals do not replace the first, which names the step that really
    // failed.
    if (!t.refusal && !scaleFtpExpected(t.step, code))
        t.refusal = QStringLiteral("FTP ") + t.step + QStringLiteral(" failed: ") + scaleFtpShort(t.lastReply);
    if (t.step == QLatin1String("STOR") && (code == 150 || code == 125)) {
        // Accepted: the file goes over the data connection and the transfer's own reply follows.
        t.step = QStringLiteral("transfer");
        t.awaiting = true;
    }
}

int scaleFtpDebug(CURL*, curl_infotype type, char* data, size_t size, void* userp)
{
    auto& t = *static_cast<ScaleFtpTranscript*>(userp);
    if (type == CURLINFO_HEADER_OUT) {
        const QString line = QString::fromUtf8(data, static_cast<qsizetype>(size)).trimmed();
        const QString word = line.section(QLatin1Char(' '), 0, 0).toUpper();
        // Only the command word is kept, so a password never enters the step. TYPE keeps its
        // argument because the expected-reply table matches "TYPE I" as a whole.
        t.step = word == QLatin1String("TYPE") ? line.toUpper() : word;
        t.awaiting = true;
        if (word == QLatin1String("QUIT")) t.sinceQuit.start();
    } else if (type == CURLINFO_HEADER_IN) {
        QString text = QString::fromUtf8(data, static_cast<qsizetype>(size));
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts))
            scaleFtpOnReplyLine(t, line);
    }
    return 0;
}

// A nonzero return makes libcurl abort. This is how a refusal that the library itself would accept
// still stops the push.
int scaleFtpProgress(void* userp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& t = *static_cast<ScaleFtpTranscript*>(userp);
    // The file is stored by then: QUIT's answer is only waited for a moment.
    const bool quitDone = t.sinceQuit.isValid() && t.sinceQuit.elapsed() >= t.lastReplyMs;
    return t.refusal || quitDone ? 1 : 0;
}

// Hands libcurl the next piece of the file; source pairs the bytes with the offset already sent.
// With 20000 bytes and a 16384-byte buffer the calls return 16384, then 3616, then 0, which means
// end of data.
size_t scaleFtpRead(char* buffer, size_t size, size_t count, void* userp)
{
    auto& source = *static_cast<std::pair<const QByteArray*, qsizetype>*>(userp);
    const qsizetype left = source.first->size() - source.second;
    const qsizetype n = std::min<qsizetype>(left, static_cast<qsizetype>(size * count));
    if (n > 0) memcpy(buffer, source.first->constData() + source.second, static_cast<size_t>(n));
    source.second += n;
    return static_cast<size_t>(n);
}

// The reply each step waits for; anything else is the scale saying no.
bool scaleFtpExpected(const QString& step, int code)
{
    if (step == QLatin1String("banner")) return code == 220;
    // 230 means the user is logged in without a password; 331 asks for one.
    if (step == QLatin1String("USER")) return code == 230 || code == 331;
    if (step == QLatin1String("PASS")) return code == 230;
    if (step == QLatin1String("TYPE I")) return code == 200;
    if (step == QLatin1String("PASV")) return code == 227;
    if (step == QLatin1String("STOR")) return code == 150 || code == 125;
    if (step == QLatin1String("transfer")) return code == 226 || code == 250;
    return true;  // commands the library adds on its own (PWD, QUIT) do not fail a push
}

QString scaleFtpShort(QString text)
{
    constexpr int kMax = 300;
    if (text.size() > kMax) text = text.left(kMax) + QStringLiteral("…");
    return text;
}

// One deleter with an overload for each handle type, so both unique_ptrs in storeFile can use it.
struct ScaleCurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

}  // namespace

ScaleFtpClient::ScaleFtpClient(QString host, int port, Limits limits)
    : m_host(std::move(host)), m_port(port), m_limits(limits)
{
}

// A missing or empty user or password falls back to the anonymous login. The bytes are read in
// place, not copied, while the transfer runs.
std::optional<QString> ScaleFtpClient::storeFile(const QByteArray& bytes, const std::optional<QString>& user,
                                                 const std::optional<QString>& password) const
{
    // Runs once per process; a failure is remembered, and every later call answers with the same
    // text.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) return QStringLiteral("FTP is not available");

    // The address is a host and nothing else: it may not carry a login, a port or a path.
    std::unique_ptr<CURLU, ScaleCurlFree> url(curl_url());
    const QByteArray host = m_host.trimmed().toUtf8();
    // These characters are refused up front, before the host becomes part of a URL. A port above
    // 65535 fails in curl_url_set and gives the same text.
    if (host.isEmpty() || host.contains('@') || host.contains('/') || host.contains('?') || host.contains('#') ||
        curl_url_set(url.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, host.constData(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(m_port).constData(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, "/PLU.TXT", 0) != CURLUE_OK)
        return QStringLiteral("Invalid scale address: ") + m_host;

    std::unique_ptr<CURL, ScaleCurlFree> curl(curl_easy_init());
    if (!curl) return QStringLiteral("FTP is not available");
    CURL* c = curl.get();
    const QByteArray userName = (user && !user->isEmpty() ? *user : QStringLiteral("anonymous")).toUtf8();
    const QByteArray pass = password && !password->isEmpty() ? password->toUtf8() : QByteArray(kAnonymousPassword);
    std::pair<const QByteArray*, qsizetype> source{&bytes, 0};
    ScaleFtpTranscript transcript;
    transcript.lastReplyMs = m_limits.lastReplyMs;
    char errors[CURL_ERROR_SIZE] = {};
    // Rounds up to whole seconds, at least 1: 1500 ms gives 2, and 0 ms gives 1 rather than a zero
    // that libcurl would take as its default.
    const auto seconds = [](int ms) { return static_cast<long>(std::max(1, (ms + 999) / 1000)); };

    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERNAME, userName.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, scaleFtpRead);
    curl_easy_setopt(c, CURLOPT_READDATA, &source);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    // Forces PASV instead of EPSV, the command whose 227 reply is checked above.
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 0L);
    // The data connection goes to the control connection's address; the IP in the 227 reply is
    // ignored and only its port is used.
    curl_easy_setopt(c, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    // The path goes whole into STOR, with no CWD commands before it.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connectMs));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds(m_limits.replyMs));
    // Under 1 byte per second for the data time limit ends a stalled transfer.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, seconds(m_limits.dataMs));
    // Each push logs in afresh and ends its session with QUIT.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, scaleFtpDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &transcript);
    // libcurl calls the debug function only when verbose is on; without it the transcript stays
    // empty and no refusal is seen.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, scaleFtpProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transcript);
    // Needed for the progress callback to run at all.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(c);
    // Checked before the result code: an abort would otherwise show as a bare callback error, and
    // a refused reply may even come with CURLE_OK.
    if (transcript.refusal) return transcript.refusal;
    if (rc == CURLE_OK) return std::nullopt;

    curl_off_t connectTime = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectTime);
    // Any reply received proves a connection, even if the measured connect time is 0.
    const bool connected = connectTime > 0 || transcript.lastCode.has_value();
    const QString reply = scaleFtpShort(transcript.lastReply);

    // The reply had the expected code 227, but libcurl could not read an address from it.
    if (!transcript.awaiting && transcript.lastCode) {
        if (transcript.step == QLatin1String("PASV") &&
            (rc == CURLE_FTP_WEIRD_227_FORMAT || rc == CURLE_FTP_WEIRD_PASV_REPLY))
            return QStringLiteral("FTP PASV parse failed: ") + reply;
    }
    // A reply was owed when the exchange broke. Failures before a connection skip this and get
    // libcurl's own text below.
    if (connected && transcript.awaiting) {
        if (rc == CURLE_OPERATION_TIMEDOUT) return QStringLiteral("FTP reply timeout");
        if (rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING || rc == CURLE_SEND_ERROR ||
            rc == CURLE_WEIRD_SERVER_REPLY || rc == CURLE_PARTIAL_FILE)
            return QStringLiteral("control socket closed");
    }
    const QString detail = errors[0] ? QString::fromUtf8(errors).trimmed() : QString::fromUtf8(curl_easy_strerror(rc));
    return scaleFtpShort(detail);
}

}  // namespace korval
