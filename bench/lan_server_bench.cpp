// GET "/api/health" under load from wrk (50 connections, on 127.0.0.1): the primary's
// whole pipeline (frame, UI-thread hand-over, routing, the health reply with the device
// record) beside the frame alone answering a fixed reply on its I/O thread's hand-over,
// so the cost of our layers shows beside the frame's own. Requests per second is the
// figure; each run lasts KORVAL_WRK_SECONDS (default 10).
#include "bench_support.h"

#include "korval_pos/services/lan/lan_http_server.h"
#include "korval_pos/services/lan/primary_server_service.h"

#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>

namespace korval::bench {
namespace {

// Runs wrk against the port while this thread's event loop serves; requests per second.
double lanBenchWrk(quint16 port, int connections)
{
    const int seconds = qEnvironmentVariableIntValue("KORVAL_WRK_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("KORVAL_WRK_SECONDS")
                            : 10;
    QProcess wrk;
    QEventLoop loop;
    QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
    wrk.start(QStringLiteral("wrk"), {QStringLiteral("-t2"), QStringLiteral("-c%1").arg(connections),
                                      QStringLiteral("-d%1s").arg(seconds),
                                      QStringLiteral("http://127.0.0.1:%1/api/health").arg(port)});
    if (!wrk.waitForStarted(5000)) throw std::runtime_error("wrk could not start (Debian package wrk)");
    loop.exec();
    const QString out = QString::fromUtf8(wrk.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("Requests/sec:\\s*([0-9.]+)")).match(out);
    if (!match.hasMatch()) throw std::runtime_error(("unreadable wrk output: " + out).toStdString());
    if (out.contains(QStringLiteral("Non-2xx"))) throw std::runtime_error(("refused requests: " + out).toStdString());
    return match.captured(1).toDouble();
}

void BM_HealthThroughThePrimary(benchmark::State& state)
{
    PrimaryServerService& server = PrimaryServerService::instance();
    server.address = QHostAddress(QHostAddress::LocalHost);
    server.port = 0;
    Device device;
    device.id = QStringLiteral("dev1");
    device.companyName = QStringLiteral("Company");
    device.shopName = QStringLiteral("متجر");
    server.deviceSource = [device] { return std::optional<Device>(device); };
    server.start();
    for (auto _ : state) state.counters["requests_per_s"] = lanBenchWrk(server.boundPort(), 50);
    server.stop();
}
BENCHMARK(BM_HealthThroughThePrimary)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_HealthRawFrame(benchmark::State& state)
{
    const QByteArray fixed = R"({"status":"ok","deviceType":"primary","serverVersion":1})";
    LanHttpServer frame([&](const LanRequest&) { return LanReply::json(fixed); });
    frame.listen(QHostAddress(QHostAddress::LocalHost), 0);
    for (auto _ : state) state.counters["requests_per_s"] = lanBenchWrk(frame.port(), 50);
}
BENCHMARK(BM_HealthRawFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace korval::bench

int main(int argc, char** argv) { return korval::bench::runBenchmarks<QCoreApplication>(argc, argv); }
