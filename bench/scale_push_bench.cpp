// The TMS file of 2,000 scale units pushed to an FTP server on loopback (pyftpdlib, as a
// scale's server): through ScaleSyncService, and beside it a bare libcurl upload of the
// same bytes. Both check that the server stored the whole file.
#include "bench_support.h"
#include "korval_pos/services/lan/scale_sync_service.h"
#include "korval_shared/utils/scale_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <curl/curl.h>

namespace {

using namespace korval;

// Both benchmarks share one server process. Members are destroyed in reverse order, so dir,
// declared first, is removed only after process is gone. A port of 0 means the server never
// reported one, and the benchmarks test for that before they push.
struct ScaleBenchServer {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;

    ScaleBenchServer()
    {
        // Binding to port 0 lets the system pick a free port, which the script prints as its first
        // line. The flush is needed because serve_forever does not return and piped output is
        // buffered, so the constructor would otherwise wait in vain.
        const char* script = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
auth.add_user("scale", "s3cret", sys.argv[1], perm="elradfmw")
class Handler(FTPHandler):
    authorizer = auth
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)";
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), dir.path()});
        // Waits at most 10 seconds for that line; on a timeout, or text that is not a number, port
        // ends up 0.
        if (process.waitForReadyRead(10000)) port = QString::fromUtf8(process.readLine()).trimmed().toInt();
    }
    ~ScaleBenchServer()
    {
        process.kill();
        process.waitForFinished();
    }
    // A new QFileInfo on each call reads the current size rather than a cached one. A missing file
    // gives 0, which cannot equal the size of the non-empty upload.
    qint64 storedSize() const { return QFileInfo(dir.path() + QStringLiteral("/PLU.TXT")).size(); }
};

ScaleBenchServer& scaleBenchServer()
{
    // Started on the first call and kept until the program exits, so start-up stays outside the
    // timed loops.
    static ScaleBenchServer server;
    return server;
}

QByteArray scaleBenchFile()
{
    // Prices run from 10.25 for PLU 1 to 510 for PLU 2000.
    std::vector<ScaleUnitRecord> units;
    for (int plu = 1; plu <= 2000; ++plu)
        units.push_back(ScaleUnitRecord{QStringLiteral("صنف وزن %1").arg(plu),
                                        ItemUnit{.name = QStringLiteral("كيلو"), .price = 10.0 + plu * 0.25,
                                                 .isScaleItem = true, .pluCode = ScaleExport::pluCodeText(plu),
                                                 .scaleUnit = QStringLiteral("kg")}});
    return ScaleExport::buildTMSBytes(units, QStringLiteral("Bench shop"));
}

void BM_ScalePushFtp(benchmark::State& state)
{
    ScaleBenchServer& server = scaleBenchServer();
    const QByteArray bytes = scaleBenchFile();
    if (server.port <= 0 || bytes.isEmpty()) return state.SkipWithError("no FTP server or no TMS bytes");
    // The port picked at start-up is passed through the limits, while the device record keeps 21.
    const ScaleSyncService::Limits limits{.ftpPort = server.port};
    const ScaleDevice device{.ip = QStringLiteral("127.0.0.1"), .port = 21, .username = QStringLiteral("scale"),
                             .password = QStringLiteral("s3cret")};
    for (auto _ : state) {
        const ScalePushResult result = ScaleSyncService::pushToDevice(device, bytes, limits);
        if (!result.success || server.storedSize() != bytes.size()) return state.SkipWithError("push failed");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// libcurl calls this repeatedly for the next piece. With 100 bytes left and room for 16384 it
// copies 100, and the next call returns 0, which ends the upload.
size_t scaleBenchRead(char* buffer, size_t size, size_t count, void* userp)
{
    // The cast must match the type of source in BM_RawCurlFtp. Binding by reference makes the
    // advanced offset last between calls.
    auto& [bytes, offset] = *static_cast<std::pair<const QByteArray*, qsizetype>*>(userp);
    const qsizetype n = std::min<qsizetype>(bytes->size() - offset, static_cast<qsizetype>(size * count));
    memcpy(buffer, bytes->constData() + offset, static_cast<size_t>(n));
    offset += n;
    return static_cast<size_t>(n);
}

void BM_RawCurlFtp(benchmark::State& state)
{
    ScaleBenchServer& server = scaleBenchServer();
    const QByteArray bytes = scaleBenchFile();
    if (server.port <= 0 || bytes.isEmpty()) return state.SkipWithError("no FTP server or no TMS bytes");
    const QByteArray url = "ftp://127.0.0.1:" + QByteArray::number(server.port) + "/PLU.TXT";
    for (auto _ : state) {
        CURL* c = curl_easy_init();
        // Made anew for each upload so that the offset starts at 0; libcurl keeps only the
        // pointer, so it must live until the transfer ends.
        std::pair<const QByteArray*, qsizetype> source{&bytes, 0};
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_USERPWD, "scale:s3cret");
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, scaleBenchRead);
        curl_easy_setopt(c, CURLOPT_READDATA, &source);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 0L);
        const CURLcode rc = curl_easy_perform(c);
        // Freed before the check, so the early return does not leak the handle.
        curl_easy_cleanup(c);
        if (rc != CURLE_OK || server.storedSize() != bytes.size()) return state.SkipWithError("upload failed");
    }
}

// Fixed at 20 uploads for each benchmark, instead of a count chosen from the measured time.
BENCHMARK(BM_ScalePushFtp)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RawCurlFtp)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return korval::bench::runBenchmarks(argc, argv); }
