/*
 * Lays out the general ledger as three right-to-left Arabic A4 documents: the lines of each
 * account, a summary per account and a trial balance. Each builder creates a Document, feeds
 * blocks and table rows to Pages in reading order, and calls finish before returning it. Pages
 * measures what it is given, keeps a running count of the height left and starts a new page when
 * the next piece does not fit. Nothing reaches the Document's pages until finish hands over the
 * collected ones. The small helpers above the builders give cells, rows and frames a common look.
 */
#include "korval_shared/documents/statements/general_ledger_documents.h"

#include "korval_shared/l10n/bidi_isolate.h"
#include "korval_shared/documents/statements/statement_sheet.h"
#include "korval_shared/l10n/posting_notes.h"

#include <functional>

namespace korval {

using namespace pdf;

namespace {

const double kMargin = cm(2);
// Blocks are measured at this width, so it has to agree with the margins that finish gives to the
// pages; otherwise text would wrap differently from what was measured.
const double kWidth = kA4.width() - 2 * kMargin;
// A point or two of slack per page for the rules the measured pieces share.
const double kHeight = kA4.height() - 2 * kMargin - 4 - statement_sheet::kFootHeight;

const QColor kHeadShade(0xE0, 0xE0, 0xE0);
const QColor kOpeningShade(0xF5, 0xF5, 0xF5);
const QColor kHeadingShade(0xBB, 0xDE, 0xFB);
const QColor kTotalsShade(0xE3, 0xF2, 0xFD);
const QColor kPositive(0x4C, 0xAF, 0x50);
const QColor kNegative(0xF4, 0x43, 0x36);
const QColor kBalancedShade(0xC8, 0xE6, 0xC9);
const QColor kUnbalancedShade(0xFF, 0xCD, 0xD2);
constexpr double kLineHeight = 1.2;
constexpr double kBodySize = 10;

// Sets one line height on the text made here, whatever the caller passed in opts.
W words(const QString& content, TextOpts opts = {})
{
    opts.lineHeight = kLineHeight;
    return text(content, opts);
}

W title(const QString& content, double size) { return words(content, {.size = size, .bold = true, .align = Align::Center, .dir = Dir::Rtl}); }

// Zero takes the positive colour.
QColor signColour(qint64 cents) { return cents < 0 ? kNegative : kPositive; }

// Wrapped onto as many lines as the text takes: a text cut at the cell's edge would still
// lie in the file under the next cell, and copying or searching the page would pick it up.
W cellText(const QString& value, bool bold = false, QColor colour = Qt::black, Dir dir = Dir::Auto)
{
    return box({.padding = Insets::all(4)}, words(value, {.size = kBodySize, .bold = bold, .color = colour, .dir = dir}));
}
// The number shrinks to fit a narrow column instead of wrapping, since an amount split over two
// lines could be read as two. Left-to-right direction keeps the minus sign ahead of the digits.
W amountCell(qint64 cents, bool bold = false, std::optional<QColor> colour = std::nullopt)
{
    return box({.padding = Insets::all(4), .align = Align::Center},
               words(GeneralLedgerDocuments::amountText(cents),
                     {.size = kBodySize, .bold = bold, .color = colour.value_or(Qt::black), .dir = Dir::Ltr, .shrinkToFit = true}));
}
// A null widget holds the column's place. Leaving the cell out would shift the others, as cells
// are matched to columns by position.
W emptyCell() { return nullptr; }

// Columns are given from the right, as the reader meets them; tables keep their first
// column at the left, so they are laid out reversed.
struct Columns {
    std::vector<double> widths;
    TableOpts opts() const
    {
        // Widths given as {2, 4, 2, 2} reach the table as {2, 2, 4, 2}; fromRight reverses the
        // cells in the same way, and the two must stay in step.
        return {.columns = {widths.rbegin(), widths.rend()}, .border = Side::solid(0.5, Qt::darkGray)};
    }
};
TableRow fromRight(std::vector<W> cells, std::optional<QColor> shade = std::nullopt)
{
    return TableRow{.cells = {cells.rbegin(), cells.rend()}, .background = shade};
}
TableRow headRow(const std::vector<QString>& heads)
{
    std::vector<W> cells;
    for (const QString& h : heads) cells.push_back(cellText(h, true, Qt::black, Dir::Rtl));
    return fromRight(std::move(cells), kHeadShade);
}

// Fills A4 pages from the top: blocks as they come, table rows under their head row,
// which every page the table runs onto repeats. Every page is marked at its foot with
// the document's title, period and page number.
class Pages {
public:
    Pages(Document& doc, statement_sheet::PageMarks marks) : m_doc(doc), m_marks(std::move(marks)) {}

    // Called at the top of each page a table or the blocks after it go on to.
    void onContinue(std::function<std::vector<W>()> heading) { m_continue = std::move(heading); }

    void add(const W& block)
    {
        // Pending rows become a block first, so the new block lands below them. Their height has
        // already been taken from m_left.
        closeTable();
        const double h = height(block);
        // On an empty page the block is placed whatever its height, because another new page would
        // offer no more room.
        if (h > m_left && !m_blocks.empty()) {
            newPage();
            continued();
        }
        place(block, h);
    }
    void startTable(Columns columns, TableRow head)
    {
        // Rows of an earlier table must be flushed before m_columns and m_head are replaced, or
        // they would be drawn under the new head.
        closeTable();
        m_columns = std::move(columns);
        m_head = std::move(head);
        // The head is measured as a table of its own, so its height includes both the top and the
        // bottom rule. Nothing is taken from m_left until a first row arrives.
        m_headHeight = height(table(m_columns.opts(), {m_head}));
        m_open = true;
    }
    void addRow(TableRow row)
    {
        // Measured as a one-row table, which counts two rules of 0.5. One of them is shared with
        // the row above, so it is taken off again.
        const double h = height(table(m_columns.opts(), {row})) - 0.5;
        // The first row needs room for the head as well. Moving both to a new page keeps a head
        // row from standing alone at the foot of a page.
        if (m_rows.empty() && m_headHeight + h > m_left && !m_blocks.empty()) {
            newPage();
            continued();
        } else if (!m_rows.empty() && h > m_left) {
            // Rows collected so far are drawn on the old page. This leaves m_rows empty, so the
            // head's height is charged again below for the continuation on the new page.
            flushTable();
            newPage();
            continued();
        }
        if (m_rows.empty()) m_left -= m_headHeight;
        m_rows.push_back(std::move(row));
        m_left -= h;
    }
    void newPage()
    {
        // Pending rows must be flushed before the test for an empty page, since a page may hold
        // nothing but a table still being collected.
        closeTable(false);
        // With nothing laid out the call has no effect, so callers may ask for a fresh page
        // without checking and get no blank one.
        if (m_blocks.empty()) return;
        m_pages.push_back(std::move(m_blocks));
        m_blocks.clear();
        m_left = kHeight;
    }
    // Has to be the last call: it closes the page in progress and moves the collected pages out.
    void finish()
    {
        closeTable();
        newPage();
        statement_sheet::addMarkedPages(m_doc, std::move(m_pages), m_marks, Insets::all(kMargin));
    }

private:
    // Kept apart from newPage, so that a page begun on purpose for the next account opens with its
    // own heading and not with a continuation line. The blocks go through place, not add, so the
    // heading cannot itself trigger another page.
    void continued()
    {
        for (const W& w : m_continue ? m_continue() : std::vector<W>{}) place(w, height(w));
    }
    double height(const W& w) const { return m_doc.measure(w, kWidth, Dir::Rtl).height(); }
    void place(const W& w, double h)
    {
        m_blocks.push_back(w);
        m_left -= h;
    }
    void flushTable()
    {
        // A table that received no rows is not drawn, so its head row does not appear either.
        if (m_rows.empty()) return;
        // The head is copied because later pages need it again, while the rows are moved. m_left
        // is left alone, as addRow has already charged for them.
        std::vector<TableRow> rows{m_head};
        for (TableRow& r : m_rows) rows.push_back(std::move(r));
        m_rows.clear();
        m_blocks.push_back(table(m_columns.opts(), std::move(rows)));
    }
    void closeTable(bool forget = true)
    {
        flushTable();
        if (forget) m_open = false;
    }

    Document& m_doc;
    statement_sheet::PageMarks m_marks;
    std::vector<std::vector<W>> m_pages;
    // The finished blocks of the current page. Rows of an open table are not among them until
    // flushTable turns them into one.
    std::vector<W> m_blocks;
    // Height left on the current page, already reduced by the rows waiting in m_rows. It returns
    // to kHeight when newPage closes a page.
    double m_left = kHeight;
    bool m_open = false;
    Columns m_columns;
    TableRow m_head;
    double m_headHeight = 0;
    std::vector<TableRow> m_rows;
    std::function<std::vector<W>()> m_continue;
};

// Label and amount are pushed to opposite edges of the line. Without a colour the amount is black.
W labelled(const QString& label, qint64 cents, double size = 12, std::optional<QColor> colour = std::nullopt)
{
    return row({.main = MainAxis::SpaceBetween},
               {words(label, {.size = size, .bold = true, .dir = Dir::Rtl}),
                words(GeneralLedgerDocuments::amountText(cents),
                      {.size = size, .bold = true, .color = colour.value_or(Qt::black), .dir = Dir::Ltr})});
}

W framed(QColor shade, std::vector<W> lines, double spacing = 8)
{
    return box({.padding = Insets::all(12), .border = Border::all(Side::solid(0.5, Qt::darkGray)), .radius = 8,
                .background = shade, .expand = true},
               column({.cross = CrossAxis::Stretch, .spacing = spacing}, std::move(lines)));
}

QString accountLine(const GeneralLedgerAccount& a) { return QStringLiteral("حساب: ") + a.accountNo + QStringLiteral(" - ") + a.name; }

}  // namespace

QString GeneralLedgerDocuments::amountText(qint64 cents)
{
    // Grouped in thousands like every other amount printed.
    const qint64 whole = (cents < 0 ? -cents : cents);
    const QString units = QString::number(whole / 100);
    QString grouped;
    // A comma goes in where the number of digits still to come is a multiple of three. For
    // 123456789 cents the units "1234567" get commas before the 2 and the 5, giving
    // "1,234,567.89". The test for i > 0 keeps "123" from starting with one.
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (i > 0 && (units.size() - i) % 3 == 0) grouped += QLatin1Char(',');
        grouped += units[i];
    }
    return (cents < 0 ? QStringLiteral("-") : QString()) + grouped + QLatin1Char('.') +
           QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString GeneralLedgerDocuments::narration(const GeneralLedgerLine& line)
{
    // The opening word depends on the side: "من" for a debit, "إلى" for a line whose debit is not
    // above zero.
    const QString towards = line.debitCents > 0 ? QStringLiteral("من ") : QStringLiteral("إلى ");
    const QString note = printedPostingNote(line.note, true);
    QString others = line.otherName.isEmpty() ? QStringLiteral("—") : line.otherName;
    // "+2" is a value of its own: isolated, its sign stays ahead of its digits.
    if (line.moreOthers > 0) others += QLatin1Char(' ') + isolated(QStringLiteral("+%1").arg(line.moreOthers), true);
    // A voucher names the other account and falls back on its note only when that name is empty.
    // Other lines do the reverse: the note comes first, and the account's name fills in when there
    // is no note. With neither, a dash is printed.
    if (line.voucher) return towards + (line.otherName.isEmpty() && !note.isEmpty() ? note : others);
    return towards + (note.isEmpty() ? others : note);
}

QString GeneralLedgerDocuments::periodText(const GeneralLedgerPeriod& period)
{
    // The dates are isolated so that their digits and hyphens keep their own order inside the
    // Arabic sentence.
    return QStringLiteral("للفترة من ") + isolated(period.first.toString(QStringLiteral("yyyy-MM-dd")), true) +
           QStringLiteral(" إلى ") + isolated(period.last.toString(QStringLiteral("yyyy-MM-dd")), true);
}

QString GeneralLedgerDocuments::partText(const GeneralLedgerPart& part)
{
    return QStringLiteral("السطور %1–%2 من %3")
        .arg(isolated(QString::number(part.first), true), isolated(QString::number(part.last), true),
             isolated(QString::number(part.total), true));
}

Document GeneralLedgerDocuments::detailed(const QByteArray& font, const GeneralLedgerPeriod& period,
                                          const GeneralLedgerPart& part)
{
    Document doc(font, QStringLiteral("دفتر الأستاذ العام"));
    Pages pages(doc, {QStringLiteral("دفتر الأستاذ العام"), periodText(period)});
    // The range of lines is printed only when the ledger is too long for a single part.
    const bool inParts = part.total > GeneralLedgerPart::kLinesPerPart;
    const Columns columns{{2, 4, 2, 2, 2, 2}};
    if (part.sections.empty()) {
        pages.add(framed(kHeadingShade, {title(QStringLiteral("دفتر الأستاذ العام"), 20), title(periodText(period), 12)}));
        pages.add(gap(20));
        pages.add(title(QStringLiteral("لا توجد بيانات للعرض"), 14));
    }
    bool compactRun = false;
    for (const GeneralLedgerSection& s : part.sections) {
        // A quiet account must also start and end here. A section without lines that is only a
        // piece of a longer account takes the full layout below, which can tell a carried balance
        // from an opening one.
        const GeneralLedgerAccount& a = s.account;
        // An account without lines in the range is one small box, so that a chart of
        // quiet accounts does not become a page each.
        if (s.lines.empty() && s.startsHere && s.endsHere) {
            // The shared heading is printed once per run of quiet accounts. If the run overflows a
            // page, its boxes simply go on, as no continuation heading is set at this point.
            if (!compactRun) {
                pages.newPage();
                std::vector<W> heading{title(QStringLiteral("دفتر الأستاذ العام"), 20), title(periodText(period), 12)};
                if (inParts) heading.push_back(title(partText(part), 11));
                pages.add(framed(kHeadingShade, std::move(heading), 6));
                pages.add(gap(10));
                compactRun = true;
            }
            pages.add(framed(kOpeningShade,
                             {words(accountLine(a), {.size = 12, .bold = true, .dir = Dir::Rtl}),
                              labelled(QStringLiteral("الرصيد الافتتاحي"), a.openingCents, 11),
                              labelled(QStringLiteral("الرصيد الختامي:"), a.closingCents, 11, signColour(a.closingCents))},
                             4));
            pages.add(gap(6));
            continue;
        }
        // Ends the run, so that a quiet account after this one starts a new page with a heading of
        // its own.
        compactRun = false;
        pages.newPage();
        std::vector<W> heading{title(QStringLiteral("دفتر الأستاذ العام"), 20),
                               words(accountLine(a), {.size = 16, .bold = true, .dir = Dir::Rtl}),
                               title(periodText(period), 12)};
        if (inParts) heading.push_back(title(partText(part), 11));
        pages.add(framed(kHeadingShade, std::move(heading), 6));
        pages.add(gap(14));
        // In a later part of an account the figure is the balance carried from the lines before
        // it, so the label changes from opening to carried.
        pages.add(box({.padding = Insets::all(8), .border = Border::all(Side::solid(0.5, Qt::darkGray)),
                       .background = kOpeningShade, .expand = true},
                      labelled(s.startsHere ? QStringLiteral("الرصيد الافتتاحي") : QStringLiteral("رصيد منقول"),
                               s.carriedCents)));
        pages.add(gap(8));
        // Set only after the account's own heading is placed, so that it appears on the pages that
        // follow and not on the first. The captured account belongs to part.sections, which
        // outlives the callback.
        pages.onContinue([&a] {
            return std::vector<W>{words(accountLine(a) + QStringLiteral(" (تابع)"), {.size = 12, .bold = true, .dir = Dir::Rtl}),
                                  gap(6)};
        });
        pages.startTable(columns, headRow({QStringLiteral("التاريخ"), QStringLiteral("البيان"), QStringLiteral("المرجع"),
                                           QStringLiteral("مدين"), QStringLiteral("دائن"), QStringLiteral("الرصيد")}));
        // A debit or credit of zero leaves its cell empty, while the running balance is printed on
        // each line, coloured by its sign.
        for (const GeneralLedgerLine& l : s.lines)
            pages.addRow(fromRight({cellText(l.date, false, Qt::black, Dir::Ltr), cellText(narration(l)),
                                    cellText(l.reference, false, Qt::black, Dir::Ltr),
                                    l.debitCents > 0 ? amountCell(l.debitCents) : emptyCell(),
                                    l.creditCents > 0 ? amountCell(l.creditCents) : emptyCell(),
                                    amountCell(l.balanceCents, false, signColour(l.balanceCents))}));
        // The totals go with their account: a page they reach names it.
        if (s.endsHere) {
            pages.add(gap(8));
            // These are the account's own totals, not sums of the lines shown here, so they hold
            // for an account spread over several parts and are printed only where it ends.
            pages.add(framed(kTotalsShade,
                             {labelled(QStringLiteral("إجمالي المدين:"), a.debitCents),
                              labelled(QStringLiteral("إجمالي الدائن:"), a.creditCents), rule({.thickness = 0.5}),
                              labelled(QStringLiteral("الرصيد الختامي:"), a.closingCents, 16, signColour(a.closingCents))}));
        }
        // Cleared before the next section; otherwise a following run of quiet accounts would carry
        // this account's name onto its later pages.
        pages.onContinue({});
    }
    pages.finish();
    return doc;
}

Document GeneralLedgerDocuments::summary(const QByteArray& font, const GeneralLedgerPeriod& period,
                                         const std::vector<GeneralLedgerAccount>& accounts)
{
    Document doc(font, QStringLiteral("ملخص دفتر الأستاذ العام"));
    Pages pages(doc, {QStringLiteral("ملخص دفتر الأستاذ العام"), periodText(period)});
    // Both titles and the gap form one block, so they are measured and placed together.
    pages.add(column({.cross = CrossAxis::Stretch, .spacing = 10},
                     {title(QStringLiteral("ملخص دفتر الأستاذ العام"), 22), title(periodText(period), 13), gap(10)}));
    pages.startTable({{2, 4, 2, 2, 2, 2}},
                     headRow({QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"), QStringLiteral("الرصيد الافتتاحي"),
                              QStringLiteral("إجمالي المدين"), QStringLiteral("إجمالي الدائن"), QStringLiteral("الرصيد الختامي")}));
    // Sums run over the accounts as given, signs included, so a negative balance lowers the total.
    // With no accounts the table is left out and the totals print as 0.00.
    qint64 opening = 0, debit = 0, credit = 0, closing = 0;
    for (const GeneralLedgerAccount& a : accounts) {
        opening += a.openingCents;
        debit += a.debitCents;
        credit += a.creditCents;
        closing += a.closingCents;
        pages.addRow(fromRight({cellText(a.accountNo, false, Qt::black, Dir::Ltr), cellText(a.name), amountCell(a.openingCents),
                                amountCell(a.debitCents), amountCell(a.creditCents),
                                amountCell(a.closingCents, false, signColour(a.closingCents))}));
    }
    pages.add(gap(16));
    pages.add(framed(kHeadingShade, {labelled(QStringLiteral("إجمالي الأرصدة الافتتاحية:"), opening),
                                     labelled(QStringLiteral("إجمالي المدين للفترة:"), debit),
                                     labelled(QStringLiteral("إجمالي الدائن للفترة:"), credit),
                                     labelled(QStringLiteral("إجمالي الأرصدة الختامية:"), closing)}));
    pages.finish();
    return doc;
}

Document GeneralLedgerDocuments::trial(const QByteArray& font, const GeneralLedgerPeriod& period,
                                       const std::vector<GeneralLedgerAccount>& accounts)
{
    Document doc(font, QStringLiteral("ميزان المراجعة"));
    Pages pages(doc, {QStringLiteral("ميزان المراجعة"), periodText(period)});
    pages.add(column({.cross = CrossAxis::Stretch, .spacing = 10},
                     {title(QStringLiteral("ميزان المراجعة"), 22), title(periodText(period), 13), gap(10)}));
    const Columns columns{{2, 4, 2, 2}};
    pages.startTable(columns, headRow({QStringLiteral("رقم الحساب"), QStringLiteral("اسم الحساب"), QStringLiteral("مدين"),
                                       QStringLiteral("دائن")}));
    qint64 debit = 0, credit = 0;
    for (const GeneralLedgerAccount& a : accounts) {
        // A zero balance belongs to neither column, and the test below would still assign it to
        // one.
        if (a.closingCents == 0) continue;
        // A positive balance stands on the account's own side and a negative one on the opposite
        // side. With debtor set, 500 goes to debit and -500 to credit; without it, 500 goes to
        // credit and -500 to debit. The amount is then printed without its sign.
        const bool debitSide = a.debtor == (a.closingCents > 0);
        const qint64 amount = a.closingCents < 0 ? -a.closingCents : a.closingCents;
        (debitSide ? debit : credit) += amount;
        pages.addRow(fromRight({cellText(a.accountNo, false, Qt::black, Dir::Ltr), cellText(a.name),
                                debitSide ? amountCell(amount) : emptyCell(), debitSide ? emptyCell() : amountCell(amount)}));
    }
    // The totals row goes with the table: the head row repeats above it on a new page.
    pages.addRow(fromRight({cellText(QStringLiteral("الإجمالي"), true, Qt::black, Dir::Rtl), nullptr, amountCell(debit, true),
                            amountCell(credit, true)},
                           kHeadShade));
    // Whole cents allow an exact comparison, so a difference of a single cent shows as unbalanced.
    // With no balances both sides are zero and count as balanced.
    const bool balanced = debit == credit;
    pages.add(gap(16));
    pages.add(box({.padding = Insets::all(12), .border = Border::all(Side::solid(0.5, Qt::darkGray)), .radius = 8,
                   .background = balanced ? kBalancedShade : kUnbalancedShade, .expand = true},
                  row({.main = MainAxis::SpaceBetween},
                      {words(QStringLiteral("حالة الميزان:"), {.size = 12, .bold = true, .dir = Dir::Rtl}),
                       words(balanced ? QStringLiteral("متوازن") : QStringLiteral("غير متوازن"),
                             {.size = 12, .bold = true, .color = balanced ? kPositive : kNegative, .dir = Dir::Rtl})})));
    pages.finish();
    return doc;
}

}  // namespace korval
