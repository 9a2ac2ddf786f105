// The TMS file of 2,000 scale units, as the push after every price change builds it;
// beside it the same bytes written raw: the fixed blocks copied, the key table and the
// PLU lines printed with snprintf into one std::string, codes checked with a bitmap.
#include "korval_shared/utils/scale_export.h"

#include <benchmark/benchmark.h>

#include <bitset>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr int kScaleBenchUnits = 2000;

std::vector<korval::ScaleUnitRecord> scaleBenchUnits()
{
    std::vector<korval::ScaleUnitRecord> records;
    for (int i = 1; i <= kScaleBenchUnits; ++i) {
        korval::ItemUnit unit;
        unit.name = QStringLiteral("كيلو");
        unit.isScaleItem = true;
        unit.pluCode = korval::ScaleExport::pluCodeText(i);
        unit.price = 1000 + i * 7.25;
        unit.scaleUnit = QStringLiteral("kg");
        records.push_back({QStringLiteral("صنف موزون رقم %1").arg(i), unit});
    }
    return records;
}

struct RawUnit {
    std::string code;  // as stored
    std::string name;  // UTF-8
    double price;
};

// The file's fixed parts, cut from the file of no units (all units here are "kg").
struct RawBlocks {
    std::string head;    // up to the key table
    std::string middle;  // after it, up to the PLU lines
    std::string footer;
};

RawBlocks rawBlocks()
{
    const std::string empty = korval::ScaleExport::buildTMSBytes({}, QStringLiteral("shop")).toStdString();
    const std::string keysFrom = "DWL\tSCP\t\n";
    const std::string keysTo = "END\tSCP\t\n";
    const std::string plusTo = "DWL\tPLU\t\n";
    const size_t a = empty.find(keysFrom) + keysFrom.size();
    const size_t b = empty.find(keysTo);
    const size_t c = empty.find(plusTo) + plusTo.size();
    return {empty.substr(0, a), empty.substr(b, c - b), empty.substr(c)};
}

int rawPlu(const std::string& code)
{
    if (code.empty() || code.size() > 5) return 0;
    int n = 0;
    for (const char c : code) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 9999 ? n : 0;
}

std::string rawTms(const RawBlocks& blocks, const std::vector<RawUnit>& units)
{
    std::bitset<10000> seen, twice;
    for (const RawUnit& u : units)
        if (const int n = rawPlu(u.code)) (seen[n] ? twice : seen).set(n);
    std::string out;
    out.reserve(blocks.head.size() + blocks.middle.size() + blocks.footer.size() + units.size() * 256 + 8192);
    out += blocks.head;
    char line[512];
    const int groups[3][2] = {{0, 73}, {0, 63}, {1, 63}};
    for (int g = 0; g < 3; ++g)
        for (int k = groups[g][0]; k <= groups[g][1]; ++k) {
            const bool used = k > 0 && seen[k] && !twice[k];
            out.append(line, std::snprintf(line, sizeof line, "SCP\t%d\t%d\t%d\t\n", g, k, used ? k + 10000 : 0));
        }
    out += blocks.middle;
    for (const RawUnit& u : units) {
        const int n = rawPlu(u.code);
        if (!n || twice[n]) continue;
        const long long cents = std::llround(u.price * 100);
        const long long thousands = (cents + 50000) / 100000;
        out.append(line, std::snprintf(line, sizeof line, "PLU\t%d\t%d\t%d\t3\t%lld,0\t0,0\t0,0\t0\t0\t0\t0\t0\t0\t9\t", n,
                                       n + 10000, n + 10000, thousands < 1 ? 1 : thousands));
        out += u.name;
        out += "\t\t\t\t\t\t\t\t\t0\t0\t0\t0\t1\t0\t0\t0\t0\t180\t0\t0\t0,0\t0,0\t0\t127\t0,0\t0,0\t0,0\t0\t127\t0,0\t0,0\t0,0\t0\t127\t"
               "0,0\t0,0\t0,0\t0\t127\t0,0\t0,0\t0,0\t0\t0\t0\t0\t0\t0\t0\t\t0\t0\t0\t\n";
    }
    out += blocks.footer;
    return out;
}

void BM_ScaleTmsOf2000Units(benchmark::State& state)
{
    const auto records = scaleBenchUnits();
    for (auto _ : state) benchmark::DoNotOptimize(korval::ScaleExport::buildTMSBytes(records, QStringLiteral("shop")));
    state.SetItemsProcessed(state.iterations() * kScaleBenchUnits);
}
BENCHMARK(BM_ScaleTmsOf2000Units)->Unit(benchmark::kMillisecond);

void BM_RawTmsOf2000Units(benchmark::State& state)
{
    const auto records = scaleBenchUnits();
    std::vector<RawUnit> units;
    for (const auto& r : records) units.push_back({r.unit.pluCode->toStdString(), r.itemName.toStdString(), r.unit.price});
    const RawBlocks blocks = rawBlocks();
    // Both sides write the same file, or the figures compare nothing.
    if (rawTms(blocks, units) != korval::ScaleExport::buildTMSBytes(records, QStringLiteral("shop")).toStdString())
        throw std::logic_error("the raw TMS file differs from the application's");
    for (auto _ : state) benchmark::DoNotOptimize(rawTms(blocks, units));
    state.SetItemsProcessed(state.iterations() * kScaleBenchUnits);
}
BENCHMARK(BM_RawTmsOf2000Units)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
