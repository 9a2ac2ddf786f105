/*
 * Turns a list of classified cash movements into one of three Arabic PDF reports, and holds the
 * rules that classify an account and work out the ratios. The content's sums run over the items
 * again at each call, so they follow the list as it stands. The builders read those sums, format
 * them and pass the blocks to flow. Direction is carried by the sign of the cents, positive into
 * cash, and the colours, wording and inflow and outflow sums rest on it.
 */
#include "korval_shared/documents/statements/cash_flow_document.h"

#include <cmath>

namespace korval {

using namespace pdf;
using namespace statement_sheet;

namespace {

// The detailed list pairs these with its labels by position, so both must keep the same order and
// length.
constexpr std::array kActivities{CashActivity::Operating, CashActivity::Investing, CashActivity::Financing};

// Zero counts as green here, so an activity without movement is not shown as a loss.
QColor signColour(qint64 cents) { return cents >= 0 ? kGreen : kRed; }

W boxed(std::vector<W> lines)
{
    return box({.padding = Insets::all(10), .border = Border::all(Side::solid(1, QColor(0x90, 0x90, 0x90))), .expand = true},
               column({.cross = CrossAxis::Stretch, .spacing = 6}, std::move(lines)));
}

W subheading(const QString& title) { return column({gap(6), para(title, {.size = 15, .bold = true, .dir = Dir::Rtl}), gap(8)}); }

// Compares whole strings, not prefixes: "2111" does not match "211". A missing value matches
// nothing.
bool oneOf(const std::optional<QString>& value, std::initializer_list<const char*> options)
{
    if (!value) return false;
    for (const char* o : options)
        if (*value == QLatin1String(o)) return true;
    return false;
}

QString oneDecimal(double v) { return QString::number(v, 'f', 1); }

QByteArray statement(const CashFlowContent& c, const QByteArray& font)
{
    // The texts are narrow UTF-8 literals, so they go through fromUtf8 before printing.
    struct Section {
        CashActivity activity;
        const char* heading;
        const char* none;  // the line when there is nothing under it
        const char* total;
    };
    static const Section sections[] = {
        {CashActivity::Operating, "التدفقات النقدية من الأنشطة التشغيلية:", nullptr,
         "صافي التدفق النقدي من الأنشطة التشغيلية"},
        {CashActivity::Investing, "التدفقات النقدية من الأنشطة الاستثمارية:", "لا توجد أنشطة استثمارية في هذه الفترة",
         "صافي التدفق النقدي من الأنشطة الاستثمارية"},
        {CashActivity::Financing, "التدفقات النقدية من الأنشطة التمويلية:", "لا توجد أنشطة تمويلية في هذه الفترة",
         "صافي التدفق النقدي من الأنشطة التمويلية"},
    };
    std::vector<Block> blocks{whole(heading(QStringLiteral("قائمة التدفقات النقدية"), c.period))};
    for (const Section& s : sections) {
        blocks.push_back(whole(subheading(QString::fromUtf8(s.heading))));
        bool any = false;
        // Goes over the full list once for each section and keeps the matching items. They stay in
        // the order of the list within their section.
        for (const CashFlowItem& item : c.items) {
            if (item.activity != s.activity) continue;
            any = true;
            blocks.push_back(whole(column({labelLine(CashFlowDocument::description(item), money(item.cents),
                                                     {.size = 11, .color = signColour(item.cents)}),
                                           gap(3)})));
        }
        // The operating section has a null text here, so when it is empty it prints its heading
        // and a zero total with no line between.
        if (!any && s.none)
            blocks.push_back(whole(para(QString::fromUtf8(s.none), {.size = 11, .color = QColor(0x75, 0x75, 0x75), .dir = Dir::Rtl})));
        const qint64 total = c.total(s.activity);
        blocks.push_back(whole(column({gap(2), rule({.thickness = 1}), gap(4),
                                       labelLine(QString::fromUtf8(s.total), money(total),
                                                 {.size = 12, .bold = true, .color = signColour(total)}),
                                       gap(14)})));
    }
    // The net change comes from the items, while beginning and ending cash are printed as the
    // content carries them. Whoever fills the content must keep them in agreement: beginning 10000
    // and a net change of -2500 call for an ending of 7500.
    blocks.push_back(whole(boxed({
        labelLine(QStringLiteral("صافي الزيادة (النقص) في النقدية"), money(c.netChange()),
                  {.size = 13, .bold = true, .color = signColour(c.netChange())}),
        labelLine(QStringLiteral("النقدية في بداية الفترة"), money(c.beginningCash), {.size = 13}),
        rule({.thickness = 2, .band = 4, .color = Qt::black}),
        labelLine(QStringLiteral("النقدية في نهاية الفترة"), money(c.endingCash), {.size = 14, .bold = true}),
    })));
    return flow(font, QStringLiteral("Cash flow statement"), std::move(blocks),
                {QStringLiteral("قائمة التدفقات النقدية"), periodText(c.period)})
        .toPdf();
}

QByteArray detailed(const CashFlowContent& c, const QByteArray& font)
{
    static const char* labels[] = {"الأنشطة التشغيلية", "الأنشطة الاستثمارية", "الأنشطة التمويلية"};
    std::vector<Block> blocks{whole(heading(QStringLiteral("التحليل التفصيلي للتدفقات النقدية"), c.period))};
    const auto columns = readingColumns({2, 4, 2, 2});
    // The index, not a range loop, because it also selects the label for the activity.
    for (std::size_t i = 0; i < kActivities.size(); ++i) {
        const CashActivity activity = kActivities[i];
        const qint64 total = c.total(activity);
        blocks.push_back(whole(column({box({.padding = Insets::symmetric(10, 6), .background = QColor(0xEE, 0xF3, 0xF8), .expand = true},
                                           row({.main = MainAxis::SpaceBetween, .cross = CrossAxis::Center},
                                               {para(QString::fromUtf8(labels[i]), {.size = 13, .bold = true, .dir = Dir::Rtl}),
                                                row({.cross = CrossAxis::Center, .spacing = 6, .shrink = true},
                                                    {para(QStringLiteral("الإجمالي:"), {.size = 13, .bold = true, .dir = Dir::Rtl}),
                                                     amount(money(total), {.size = 13, .bold = true, .color = signColour(total)})})})),
                                       gap(6)})));
        FlowTable t{.columns = columns,
                    .head = {readingRow({cell(QStringLiteral("التاريخ"), true), cell(QStringLiteral("الوصف"), true),
                                         cell(QStringLiteral("المبلغ"), true), cell(QStringLiteral("النوع"), true)},
                                        kHeadShade)}};
        for (const CashFlowItem& item : c.items) {
            if (item.activity != activity) continue;
            // Only an amount above zero is an inflow, so an item of exactly 0 is put on the
            // outgoing side.
            const QColor colour = item.isInflow() ? kGreen : kRed;
            // The sign is dropped because the colour and the type column already tell the
            // direction: -2500 cents prints as the amount of 2500 in red, marked as outgoing.
            t.body.push_back(readingRow({cell(dateText(item.date), false, Align::Center, Qt::black, Dir::Ltr),
                                         cell(CashFlowDocument::description(item), false, Align::Start, Qt::black, Dir::Rtl),
                                         cell(money(std::llabs(item.cents)), false, Align::Center, colour, Dir::Ltr),
                                         cell(item.isInflow() ? QStringLiteral("تدفق داخل") : QStringLiteral("تدفق خارج"),
                                              false, Align::Center, colour)}));
        }
        // The check must come before the table is moved into the blocks. An activity without items
        // gets a sentence in place of a table with only a head row.
        if (t.body.empty())
            blocks.push_back(whole(para(QStringLiteral("لا توجد معاملات في هذه الفئة للفترة المحددة"),
                                        {.size = 11, .color = QColor(0x75, 0x75, 0x75), .dir = Dir::Rtl})));
        else
            blocks.push_back(rows(std::move(t)));
        blocks.push_back(whole(gap(16)));
    }
    return flow(font, QStringLiteral("Cash flow details"), std::move(blocks),
                {QStringLiteral("التحليل التفصيلي للتدفقات النقدية"), periodText(c.period)})
        .toPdf();
}

QByteArray analysis(const CashFlowContent& c, const QByteArray& font)
{
    const double margin = CashFlowDocument::operatingMargin(c);
    const qint64 net = c.netChange();
    const qint64 operating = c.total(CashActivity::Operating);
    const qint64 investing = c.total(CashActivity::Investing);
    const qint64 financing = c.total(CashActivity::Financing);
    // Shows an amount with its share of the net change. With operating 30000, investing -10000 and
    // financing 0 the net is 20000 and the shares are 150.0, -50.0 and 0.0: a share can pass 100
    // or be negative, while together they make 100.
    const auto shareLine = [&](const char* label, qint64 total) {
        return labelLine(QString::fromUtf8(label),
                         money(total) + QStringLiteral(" (") + CashFlowDocument::share(total, net) + QStringLiteral("%)"),
                         {.size = 12, .color = signColour(total)});
    };
    const auto verdict = [](const QString& line, QColor colour) {
        return para(line, {.size = 12, .color = colour, .dir = Dir::Rtl});
    };
    std::vector<W> verdicts;
    // Needs a total strictly above zero; a period with no operating movement takes the warning
    // line. The net change below follows the same rule.
    verdicts.push_back(operating > 0
                           ? verdict(QStringLiteral("✓ التدفق النقدي التشغيلي إيجابي مما يدل على قوة العمليات الأساسية"), kGreen)
                           : verdict(QStringLiteral("⚠ التدفق النقدي التشغيلي سلبي - يتطلب مراجعة العمليات التشغيلية"), kRed));
    verdicts.push_back(net > 0 ? verdict(QStringLiteral("✓ صافي التدفق النقدي إيجابي مما يشير إلى تحسن السيولة"), kGreen)
                               : verdict(QStringLiteral("⚠ صافي التدفق النقدي سلبي - قد يتطلب تمويل إضافي"), kRed));
    // The one verdict without a counterpart: when investing is zero or positive the line is left
    // out, so the box holds three or four lines.
    if (investing < 0) verdicts.push_back(verdict(QStringLiteral("→ الاستثمار في الأصول يدل على نمو الأعمال"), Qt::black));
    // The limit is tested on the unrounded margin and the text shows one decimal, so 10.04 passes
    // and prints as 10.0, while exactly 10 takes the warning.
    verdicts.push_back(margin > 10 ? verdict(QStringLiteral("✓ هامش التدفق التشغيلي جيد (") + oneDecimal(margin) + QStringLiteral("%)"), kGreen)
                                   : verdict(QStringLiteral("⚠ هامش التدفق التشغيلي منخفض - يحتاج تحسين"), kOrange));
    std::vector<Block> blocks{
        whole(heading(QStringLiteral("تحليل التدفقات النقدية"), c.period)),
        whole(subheading(QStringLiteral("المؤشرات المالية:"))),
        whole(boxed({labelLine(QStringLiteral("إجمالي التدفقات الداخلة:"), money(c.inflows()), {.size = 12, .bold = true, .color = kGreen}),
                     labelLine(QStringLiteral("إجمالي التدفقات الخارجة:"), money(c.outflows()), {.size = 12, .bold = true, .color = kRed}),
                     labelLine(QStringLiteral("هامش التدفق التشغيلي:"), oneDecimal(margin) + QLatin1Char('%'), {.size = 12, .bold = true}),
                     labelLine(QStringLiteral("معدل دوران النقدية:"), QString::number(CashFlowDocument::cashTurnover(c), 'f', 2),
                               {.size = 12, .bold = true})})),
        whole(subheading(QStringLiteral("تركيبة التدفقات النقدية:"))),
        whole(boxed({shareLine("التدفقات التشغيلية:", operating), shareLine("التدفقات الاستثمارية:", investing),
                     shareLine("التدفقات التمويلية:", financing)})),
        whole(subheading(QStringLiteral("التحليل والتوصيات:"))),
        whole(boxed(std::move(verdicts))),
    };
    return flow(font, QStringLiteral("Cash flow analysis"), std::move(blocks),
                {QStringLiteral("تحليل التدفقات النقدية"), periodText(c.period)})
        .toPdf();
}

}  // namespace

// An activity without items gives 0.
qint64 CashFlowContent::total(CashActivity activity) const
{
    qint64 sum = 0;
    for (const CashFlowItem& item : items)
        if (item.activity == activity) sum += item.cents;
    return sum;
}

// The three activities are the whole enum and an item has one of them, so this equals the sum over
// the items, and also inflows minus outflows.
qint64 CashFlowContent::netChange() const
{
    return total(CashActivity::Operating) + total(CashActivity::Investing) + total(CashActivity::Financing);
}

// Counts incoming items of all activities, not just operating ones, which matters where it serves
// as the base of the operating margin.
qint64 CashFlowContent::inflows() const
{
    qint64 sum = 0;
    for (const CashFlowItem& item : items)
        if (item.cents > 0) sum += item.cents;
    return sum;
}

// Subtracting the negative amounts makes the result positive: items of -3000 and -2000 give 5000.
qint64 CashFlowContent::outflows() const
{
    qint64 sum = 0;
    for (const CashFlowItem& item : items)
        if (item.cents < 0) sum -= item.cents;
    return sum;
}

// The tests run from top to bottom and the first match decides, so their order is part of the
// rule. An account whose sub type is trading is operating even if its number starts with 11, and a
// child of "3" whose name contains the investment word is investing, since names are tested before
// the financing parents. Moving a test changes how existing accounts are reported.
CashActivity CashFlowDocument::activityOf(const Account& a)
{
    if (a.subType == QLatin1String("profits_and_losses") || a.subType == QLatin1String("trading")) return CashActivity::Operating;
    if (oneOf(a.parentNo, {"211", "125", "215", "214"})) return CashActivity::Operating;
    // The number test is a prefix, so it takes in accounts at any depth under 11, such as "11020",
    // while the parent test reaches direct children only. The name tests match anywhere in the
    // name.
    if (oneOf(a.parentNo, {"11"}) || a.accountNo.startsWith(QLatin1String("11")) ||
        a.name.contains(QStringLiteral("استثمار")) || a.name.contains(QStringLiteral("أصول ثابت")))
        return CashActivity::Investing;
    // Parents and numbers are matched whole here, so a number that merely begins with 31 or 35
    // does not qualify by it.
    if (oneOf(a.parentNo, {"3", "212", "22"}) || a.accountNo == QLatin1String("31") || a.accountNo == QLatin1String("35"))
        return CashActivity::Financing;
    return CashActivity::Operating;
}

// The verb follows the sign of the amount, and an empty counterpart is replaced by the word for
// unspecified, so the sentence is complete in either case.
QString CashFlowDocument::description(const CashFlowItem& item)
{
    return (item.isInflow() ? QStringLiteral("تحصيل من ") : QStringLiteral("دفع إلى ")) +
           (item.counterpart.isEmpty() ? QStringLiteral("غير محدد") : item.counterpart);
}

// Both figures keep their signs, so an activity of -5000 in a net change of -10000 has a share of
// 50.0. The test for zero guards the division.
QString CashFlowDocument::share(qint64 activityCents, qint64 netChangeCents)
{
    if (netChangeCents == 0) return QStringLiteral("0.0");
    return oneDecimal(double(activityCents) * 100.0 / double(netChangeCents));
}

// Operating 20000 over inflows of 80000 gives 25. Without inflows the result is 0, which avoids a
// division by zero. The value is returned unrounded and rounded only when printed.
double CashFlowDocument::operatingMargin(const CashFlowContent& c)
{
    const qint64 in = c.inflows();
    return in > 0 ? double(c.total(CashActivity::Operating)) * 100.0 / double(in) : 0;
}

// A net change of 50000 over beginning cash of 200000 gives 0.25. Beginning cash of zero or below
// gives 0, since a ratio to it would be undefined or have its sign turned round.
double CashFlowDocument::cashTurnover(const CashFlowContent& c)
{
    return c.beginningCash > 0 ? double(c.netChange()) / double(c.beginningCash) : 0;
}

// Types are matched exactly, including case, and an unknown one yields the analysis instead of an
// error.
QByteArray CashFlowDocument::pdf(const CashFlowContent& content, const QString& reportType, const QByteArray& font)
{
    if (reportType == QLatin1String("statement")) return statement(content, font);
    if (reportType == QLatin1String("detailed")) return detailed(content, font);
    return analysis(content, font);
}

}  // namespace korval
