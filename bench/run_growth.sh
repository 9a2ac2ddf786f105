#!/usr/bin/env bash
# Runs the benchmark programs at a shop's true sizes, each pinned to two cores, and prints
# one table of medians: our figure beside its raw equivalent and their ratio.
#
#   bench/run_growth.sh [build folder] [results folder]
#
# KORVAL_BENCH_CPUS: the two cores (default 2,3); KORVAL_BENCH_ONLY: a regular expression
# of the programs to run (default all of them below). Repetitions of each program's
# benchmarks run interleaved in random order, so that a figure and its raw equivalent
# see the same moments of a shared machine. The shops are built on the first run (about
# ten minutes for the million-sale one) and kept in <build>/bench-shops. The load average
# of the machine is written before and after each program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
OUT="${2:-$BUILD/bench-results/$(date +%Y%m%d-%H%M%S)}"
CPUS="${KORVAL_BENCH_CPUS:-2,3}"
ONLY="${KORVAL_BENCH_ONLY:-.}"
mkdir -p "$OUT"

PROGRAMS=(
  database_open_bench shift_report_bench item_search_bench sales_list_bench sale_posting_bench
  receipt_bench a4_invoice_bench sync_drain_bench checkout_bench tables_bench sell_scan_bench
  sell_tab_bench product_search_bench products_list_bench
  scale_export_bench cash_flow_bench reports_bench inventory_report_bench catalogue_exchange_bench
  statements_bench general_ledger_bench finance_centre_bench
)

# Shops left over by a program that was stopped.
rm -rf "$BUILD"/bench-shops/work-*

{
  echo "commit $(git -C "$ROOT" rev-parse --short HEAD)$(git -C "$ROOT" diff --quiet HEAD -- . || echo ' (with changes)')"
  echo "cores $CPUS of $(nproc); $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
  echo "start $(date -Is) load $(cut -d' ' -f1-3 /proc/loadavg)"
} > "$OUT/machine.txt"

for program in "${PROGRAMS[@]}"; do
  [[ "$program" =~ $ONLY ]] || continue
  echo "$program: load $(cut -d' ' -f1-3 /proc/loadavg) before" | tee -a "$OUT/machine.txt" >&2
  # The programs log to stderr as the application does; the log is kept beside the results.
  if ! QT_QPA_PLATFORM=offscreen taskset -c "$CPUS" "$BUILD/bench/$program" \
      --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 \
      --benchmark_out="$OUT/$program.json" --benchmark_out_format=json \
      > "$OUT/$program.txt" 2> "$OUT/$program.log"; then
    echo "$program FAILED: see $OUT/$program.log" | tee -a "$OUT/machine.txt" >&2
  fi
  echo "$program: load $(cut -d' ' -f1-3 /proc/loadavg) after" | tee -a "$OUT/machine.txt" >&2
done
echo "end $(date -Is) load $(cut -d' ' -f1-3 /proc/loadavg)" >> "$OUT/machine.txt"

python3 - "$OUT" <<'PY' | tee "$OUT/table.md"
import glob, json, os, re, sys

out = sys.argv[1]
runs = {}  # "program:BM_X/args" -> (median ms, counters)
for path in glob.glob(os.path.join(out, "*.json")):
    program = os.path.basename(path)[:-5]
    try:
        data = json.load(open(path))
    except ValueError:
        continue
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    for b in data.get("benchmarks", []):
        name = re.sub(r"/repeats:\d+", "", b.get("run_name", b["name"]))
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("run_type") == "iteration" and (program + ":" + name) in runs:
            continue  # a repetition; the median is the figure
        counters = {k: v for k, v in b.items() if k not in ("name", "run_name", "run_type", "repetitions",
                    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
                    "aggregate_name", "aggregate_unit", "family_index", "per_family_instance_index", "label")}
        runs[program + ":" + name] = (b["real_time"] * scale[b["time_unit"]], counters)

# (program, what, ours, raw): raw names the raw equivalent, or "=<args>" our own figure at
# those arguments (the empty shop), or None.
PAIRS = [
    ("database_open_bench", "open the shop", "BM_OpenShop", "BM_RawOpen"),
    ("database_open_bench", "first window (vs the empty shop)", "BM_FirstWindow", "=sales:0"),
    ("database_open_bench", "open and first window (vs the empty shop)", "BM_StartToFirstWindow", "=sales:0"),
    ("shift_report_bench", "shift report vs SQL aggregate", "BM_ShiftReport", "BM_RawShiftAggregate"),
    ("shift_report_bench", "shift report vs SQL aggregate by time", "BM_ShiftReport", "BM_RawShiftAggregateByTime"),
    ("shift_report_bench", "shift report vs rows summed", "BM_ShiftReport", "BM_RawShiftRowsSummed"),
    ("shift_report_bench", "its session.pdf alone", "BM_ShiftReportPdfOnly", None),
    ("item_search_bench", "item search, first 20 (typed 0 t, 1 te, 2 tea, 3 lipton)", "BM_SearchFirst20", "BM_RawSearchFirst20"),
    ("item_search_bench", "item search of what no item holds", "BM_SearchMissing", "BM_RawSearchMissing"),
    ("item_search_bench", "all items holding tea", "BM_LoadAllMatchesWithUnits", "BM_RawAllMatchesWithUnits"),
    ("sales_list_bench", "sales list page 1", "BM_SalesPage1", "BM_RawSalesPage1"),
    ("sales_list_bench", "sales list deep page turns (sort 0 newest, 1 amount)", "BM_SalesDeepPageTurns", "BM_RawSalesDeepPageTurns"),
    ("sales_list_bench", "page 1 of another sort, then a jump to the middle page", "BM_SalesJumpToMiddle", "BM_RawSalesJumpToMiddle"),
    ("sales_list_bench", "(the whole count alone, as paid before it was kept)", "BM_RawSalesCount", None),
    ("sales_list_bench", "sales search (0: 0.22 %, 1: 2.2 %, 2: 22 %)", "BM_SalesSearch", "BM_RawSalesSearch"),
    ("sales_list_bench", "(the search's whole count alone, as paid before the cap)", "BM_RawSalesSearchCount", None),
    ("sales_list_bench", "one type in one month", "BM_SalesTypeAndMonth", "BM_RawSalesTypeAndMonth"),
    ("sales_list_bench", "shifts page", "BM_ShiftsPage", "BM_RawShiftsPage"),
    ("sale_posting_bench", "createSale vs the same rows bare", "BM_CreateSale", "BM_RawInsertSameRows"),
    ("receipt_bench", "80 mm receipt vs Qt's drawing", "BM_ReceiptInMemory", "BM_RawReceiptInMemory"),
    ("receipt_bench", "80 mm receipt written to its file", "BM_ReceiptWritten", None),
    ("a4_invoice_bench", "A4 invoice vs Qt's drawing", "BM_A4InvoiceInMemory", "BM_RawA4InvoiceInMemory"),
    ("a4_invoice_bench", "A4 invoice written to its file", "BM_A4InvoiceWritten", None),
    ("checkout_bench", "checkout vs raw writes and drawn receipt", "BM_CheckoutToStoredSaleAndReceipt", "BM_RawWritesThenDrawnReceipt"),
    ("tables_bench", "tables picker", "BM_TablesGridDialogOpens", "BM_RawTablesWithOrders"),
    ("tables_bench", "global discount save", "BM_GlobalDiscountSave", "BM_RawGlobalDiscountWrites"),
    ("sell_scan_bench", "barcode scan to line", "BM_ScanToLine", "BM_RawScanToLine"),
    ("sell_tab_bench", "tab repriced", "BM_TabRepriceAndTotals", "BM_RawReprice"),
    ("sell_tab_bench", "table order saved", "BM_OpenOrderSave", "BM_RawOpenOrderWrites"),
    ("product_search_bench", "search a", "BM_SearchOneLetter", "BM_RawSearchOneLetter"),
    ("product_search_bench", "search ka", "BM_SearchTwoLetters", "BM_RawSearchTwoLetters"),
    ("product_search_bench", "search kar", "BM_SearchThreeLetters", "BM_RawSearchThreeLetters"),
    ("product_search_bench", "search qx (none)", "BM_SearchTwoLettersNoMatch", "BM_RawSearchTwoLettersNoMatch"),
    ("products_list_bench", "products page (0 newest, 2 by name)", "BM_PageTurn", "BM_RawPageTurn"),
    ("products_list_bench", "products search", "BM_Search", "BM_RawSearch"),
    ("scale_export_bench", "TMS file of 2,000 scale units", "BM_ScaleTmsOf2000Units", "BM_RawTmsOf2000Units"),
    ("cash_flow_bench", "cash flow of a year", "BM_CashFlow", "BM_RawCashFlow"),
    ("reports_bench", "sales report's figures", "BM_SalesReport", "BM_RawSalesReport"),
    ("reports_bench", "sales report's PDF", "BM_SalesReportPdf", None),
    ("reports_bench", "account statement", "BM_AccountStatement", "BM_RawAccountStatement"),
    ("inventory_report_bench", "inventory report's figures", "BM_InventoryFigures", "BM_RawInventoryFigures"),
    ("inventory_report_bench", "inventory A4 of 1,000 items", "BM_InventoryA4Written", "BM_RawInventoryA4Written"),
    ("catalogue_exchange_bench", "catalogue export", "BM_Export", "BM_ExportRaw"),
    ("catalogue_exchange_bench", "catalogue read and check", "BM_ReadAndCheck", "BM_ReadAndCheckRaw"),
    ("catalogue_exchange_bench", "catalogue import into an empty shop", "BM_ImportIntoEmpty", "BM_ImportIntoEmptyRaw"),
    ("catalogue_exchange_bench", "second import, skip duplicates", "BM_SecondImportSkip", "BM_SecondImportSkipRaw"),
    ("statements_bench", "income statement", "BM_IncomeStatement", "BM_RawIncomeStatement"),
    ("statements_bench", "trial balance", "BM_TrialBalance", "BM_RawTrialBalance"),
    ("statements_bench", "trial balance after older postings", "BM_OpeningsTrialBalance", "BM_RawOpeningsTrialBalance"),
    ("statements_bench", "ledger accounts after older postings", "BM_OpeningsLedgerAccounts", "BM_RawOpeningsLedgerAccounts"),
    ("general_ledger_bench", "general ledger's accounts of a year", "BM_LedgerAccounts", "BM_RawLedgerAccounts"),
    ("general_ledger_bench", "a part of 1,000 lines", "BM_LedgerPart", "BM_RawLedgerPart"),
    ("general_ledger_bench", "that part's document", "BM_LedgerPartWritten", "BM_RawLedgerPartWritten"),
    ("finance_centre_bench", "finance centre and two statements (worker)", "BM_FinanceCentreHeartbeat", "BM_StatementsOnTheUiThread"),
    ("finance_centre_bench", "general ledger, year and last part (worker)", "BM_GeneralLedgerHeartbeat", "BM_GeneralLedgerOnTheUiThread"),
    ("finance_centre_bench", "period closing's review", "BM_ClosePeriodHeartbeat", None),
]

# Counters shown beside a figure: memory and the UI thread's longest gap.
SHOWN = ("peak_MB", "grew_MB", "longest_gap_ms", "first_frame_ms")

def shown(args):
    return "/".join(a for a in args.split("/") if a and a != "manual_time"
                    and not a.startswith(("min_time:", "iterations:", "repeats:"))) or "-"

def ms(v):
    return f"{v:.3f}" if v < 1 else f"{v:.2f}" if v < 100 else f"{v:.0f}"

print(open(os.path.join(out, "machine.txt")).read().strip().replace("\n", "  \n"))
print()
print("| program | what | arguments | ours ms | raw ms | ours / raw | counters (ours; raw) |")
print("|---|---|---|---:|---:|---:|---|")
for program, what, ours, raw in PAIRS:
    prefix = program + ":" + ours
    names = sorted((k for k in runs if k == prefix or k.startswith(prefix + "/")),
                   key=lambda k: [int(x) if x.isdigit() else x for x in re.split(r"(\d+)", k)])
    for key in names:
        args = key[len(prefix) + 1:]
        mine = runs[key][0]
        other = None
        if raw and raw.startswith("="):
            other = runs.get(prefix + "/" + raw[1:], (None,))[0]
            if raw[1:] == args:
                other = None
        elif raw:
            other = runs.get(program + ":" + raw + ("/" + args if args else ""), (None,))[0]
        counters = lambda key: ", ".join(f"{k} {runs[key][1][k]:.1f}" for k in SHOWN if key in runs and k in runs[key][1])
        rawKey = program + ":" + raw + ("/" + args if args else "") if raw and not raw.startswith("=") else None
        noted = "; ".join(c for c in (counters(key), counters(rawKey) if rawKey else "") if c)
        cells = [program, what, shown(args), ms(mine), ms(other) if other else "", f"{mine / other:.2f}" if other else "", noted]
        print("| " + " | ".join(cells) + " |")

print()
print("Alternated pairs (medians of each pair's figures):")
print()
print("| program | arguments | ours ms | raw ms | ours CPU ms | raw CPU ms | wall ratio | CPU ratio |")
print("|---|---|---:|---:|---:|---:|---:|---:|")
for key, (_, c) in sorted(runs.items()):
    if key.startswith("sale_posting_bench:BM_CreateSaleVsRaw/"):
        print(f"| createSale vs raw | {shown(key.split('/', 1)[1])} | {ms(c['post_ms'])} | {ms(c['raw_ms'])} | "
              f"{ms(c['post_cpu_ms'])} | {ms(c['raw_cpu_ms'])} | {c['x_wall']:.2f} | {c['x_cpu']:.2f} |")
print()
for key, (_, c) in sorted(runs.items()):
    if key.startswith("sync_drain_bench:BM_SyncDrainVsBareClient"):
        print(f"Sync drain: {c['drain_rows_per_s']:.0f} rows/s against {c['bare_rows_per_s']:.0f} for the bare client "
              f"({c['x_rate']:.2f}x, median of pairs; {c['rows']:.0f} rows a batch).")
PY
echo "results in $OUT" >&2
