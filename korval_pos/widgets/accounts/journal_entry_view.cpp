/*
 * Shows one journal entry read-only: a header with number, type, date and note, a scrolling table
 * of its lines, and a footer with the balance state and totals. The constructor takes the entry
 * and builds the three parts once, from top to bottom, with Arabic texts that do not follow the
 * chosen language. Only the close button's tooltip does, and retranslate() renews it. lineCount()
 * and lineTexts() read the finished widgets rather than the entry, finding them by object name, so
 * those names tie the building code to the reading code.
 */
#include "korval_pos/widgets/accounts/journal_entry_view.h"

#include "korval_pos/l10n/arabic_digits.h"
#include "korval_pos/l10n/journal_texts.h"
#include "korval_pos/services/helpers/accounting/journal_list_helper.h"
#include "korval_pos/widgets/accounts/journal_type_look.h"
#include "korval_pos/widgets/currency_text.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/extensions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace korval {

namespace {

// The footer also uses this colour for a balanced entry, so changing it affects more than the
// debit column.
const QColor kEntryDebit{0x00, 0x6C, 0x49};
const QColor kEntryCredit{0x85, 0x53, 0x00};
const QColor kEntryGrey{0x6F, 0x79, 0x77};
// Shared by the column heads and the amount cells, which must have the same width to line up.
constexpr int kEntryAmountWidth = 120;

// The name is more than a style hook: lineTexts() finds the cells by "account", "accountNo",
// "debit", "credit" and "lineNote". Renaming one at the call below without the other makes its
// text come back empty.
QLabel* entryLabel(const QString& text, const QString& style, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(style);
    return label;
}

QFrame* entryDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E3E2;"));
    return line;
}

// An amount above 0 in its colour with the currency sign; anything else (0, below, not
// a number) a grey dash.
QWidget* entryAmountCell(double amount, const QColor& colour, const char* name, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    cell->setFixedWidth(kEntryAmountWidth);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The leading stretch pushes the amount to the trailing edge, the left one in this
    // right-to-left view, where the column heads align their text too.
    row->addStretch(1);
    // A line with debit 150 and credit 0 shows the figure and sign under debit and a dash under
    // credit. Not-a-number fails this comparison and so gets the dash too. Both branches use the
    // same object name, so lineTexts() finds either.
    if (amount > 0) {
        row->addWidget(entryLabel(DoubleActions::formatCurrency(amount),
                                  QStringLiteral("font-weight: bold; color: %1;").arg(theme::css(colour)), name, cell));
        row->addWidget(new CurrencyText(colour, 11, QFont::Bold, cell));
    } else {
        row->addWidget(entryLabel(QStringLiteral("—"), QStringLiteral("color: #9AA3A1;"), name, cell));
    }
    return cell;
}

QLabel* entryTypeChip(const QString& code, QWidget* parent)
{
    const QColor colour = journalTypeColour(code);
    auto* chip = entryLabel(JournalTexts::arabic().typeLabel(code),
                            QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 10px;"
                                           " font-weight: 600; font-size: 12px;")
                                .arg(theme::css(colour, 0.12), theme::css(colour)),
                            "typeChip", parent);
    // Caps the chip at the width of its text, so it does not stretch along the title row.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

}  // namespace

// The entry is moved into m_entry before the build steps, which read it from there. Nothing
// rebuilds the parts afterwards, so a change to m_entry would not show.
JournalEntryView::JournalEntryView(JournalEntry entry, QWidget* parent) : DialogCard(parent), m_entry(std::move(entry))
{
    // The entry is Arabic whatever the language.
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("journalEntryView"));
    // A QWidget subclass needs this attribute to paint the background its style sheet gives it.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#journalEntryView { background: white; border-radius: 16px; }"));
    setMaximumSize(760, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(entryDivider(this));
    // Only the lines take spare height; header and footer keep their own, and a long entry scrolls
    // between them.
    column->addWidget(buildLines(), 1);
    column->addWidget(entryDivider(this));
    column->addWidget(buildFooter());
    // Needs m_close, so it must follow buildHeader().
    retranslate();
}

// Equal to the maximum size set in the constructor and independent of the number of lines; change
// the two together.
QSize JournalEntryView::sizeHint() const { return {760, 640}; }

QWidget* JournalEntryView::buildHeader()
{
    const JournalTexts& s = JournalTexts::arabic();
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(14);
    auto* tile = entryLabel(QStringLiteral("🕮"),
                            QStringLiteral("background: %1; color: %2; border-radius: 12px; font-size: 22px;")
                                .arg(theme::css(theme::kBrand, 0.12), theme::css(theme::kBrand)),
                            "tile", header);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(10);
    m_title = entryLabel((JournalListHelper::isVoucher(m_entry) ? s.voucherNumberPrefix() : s.entryNumberPrefix()) +
                             arabicIndicDigits(m_entry.serialNo),
                         QStringLiteral("font-size: 18px; font-weight: bold;"), "title", header);
    m_typeChip = entryTypeChip(m_entry.type, header);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_typeChip);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    // Unlike the serial number, the date is not passed through arabicIndicDigits().
    m_dateLine = entryLabel(m_entry.date.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                                QStringLiteral(" • ") + m_entry.userName,
                            QStringLiteral("color: #5F6B69;"), "dateLine", header);
    texts->addWidget(m_dateLine);
    // A missing or empty note adds no label, so m_note is assigned only inside this branch.
    if (m_entry.note && !m_entry.note->isEmpty()) {
        m_note = entryLabel(*m_entry.note, QStringLiteral("color: #3E4947;"), "note", header);
        m_note->setWordWrap(true);
        texts->addWidget(m_note);
    }
    row->addLayout(texts, 1);

    m_close = new QToolButton(header);
    m_close->setText(QStringLiteral("✕"));
    m_close->setFixedSize(36, 36);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; font-size: 18px; color: #3E4947; }"));
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    row->addWidget(m_close, 0, Qt::AlignTop);
    return header;
}

QWidget* JournalEntryView::buildLines()
{
    const JournalTexts& s = JournalTexts::arabic();
    auto* outer = new QWidget(this);
    auto* outerColumn = new QVBoxLayout(outer);
    outerColumn->setContentsMargins(20, 12, 20, 12);
    auto* card = new QFrame(outer);
    card->setObjectName(QStringLiteral("entryLinesCard"));
    // The id selector keeps the border on the card; without a selector the rule would also apply
    // to every widget inside it.
    card->setStyleSheet(QStringLiteral("#entryLinesCard { border: 1px solid #E0E3E2; border-radius: 12px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);

    const auto headerCell = [](const QString& text, QWidget* parent) {
        return entryLabel(text, QStringLiteral("font-weight: 600; color: #3E4947;"), "head", parent);
    };
    auto* head = new QWidget(card);
    head->setObjectName(QStringLiteral("entryLinesHead"));
    head->setStyleSheet(QStringLiteral("#entryLinesHead { background: #F2F5F4; border-top-left-radius: 12px;"
                                       " border-top-right-radius: 12px; }"));
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(14, 10, 14, 10);
    headRow->addWidget(headerCell(s.entryAccountColumn(), head), 3);
    // Debit comes before credit, the order in which the rows below add their cells. The margins of
    // 14 and the stretches 3 and 2 are repeated there as well and must stay equal for the columns
    // to match.
    for (const QString& label : {s.entryDebitColumn(), s.entryCreditColumn()}) {
        QLabel* cell = headerCell(label, head);
        cell->setFixedWidth(kEntryAmountWidth);
        cell->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        headRow->addWidget(cell);
    }
    headRow->addWidget(headerCell(s.entryNoteColumn(), head), 2);
    cardColumn->addWidget(head);

    m_lines = new QScrollArea(card);
    // Lets the body follow the width of the viewport, so the rows fill the card instead of staying
    // at their size hint.
    m_lines->setWidgetResizable(true);
    m_lines->setFrameShape(QFrame::NoFrame);
    m_linesBody = new QWidget(m_lines);
    auto* rows = new QVBoxLayout(m_linesBody);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (std::size_t i = 0; i < m_entry.lines.size(); ++i) {
        const JournalEntryLine& line = m_entry.lines[i];
        auto* lineRow = new QWidget(m_linesBody);
        lineRow->setObjectName(QStringLiteral("entryLine"));
        // Separates the rows but leaves the last one without a border: of three lines, 0 and 1 get
        // one. Adding to i, rather than subtracting from the unsigned size, avoids a wrap-around
        // at zero.
        if (i + 1 < m_entry.lines.size())
            lineRow->setStyleSheet(QStringLiteral("#entryLine { border-bottom: 1px solid #EEF0EF; }"));
        lineRow->setAttribute(Qt::WA_StyledBackground);
        auto* cells = new QHBoxLayout(lineRow);
        cells->setContentsMargins(14, 8, 14, 8);
        auto* account = new QVBoxLayout();
        account->setSpacing(2);
        account->addWidget(entryLabel(line.accountName, QStringLiteral("font-weight: bold;"), "account", lineRow));
        // Without an account number no label is made, and lineTexts() then leaves out the second
        // line of the account text.
        if (!line.accountNo.isEmpty()) {
            account->addWidget(entryLabel(QStringLiteral("#") + arabicIndicDigits(line.accountNo),
                                          QStringLiteral("font-size: 11px; color: #6F7977;"), "accountNo", lineRow));
        }
        cells->addLayout(account, 3);
        cells->addWidget(entryAmountCell(line.debit, kEntryDebit, "debit", lineRow));
        cells->addWidget(entryAmountCell(line.credit, kEntryCredit, "credit", lineRow));
        QLabel* note = line.note ? entryLabel(*line.note, QStringLiteral("color: #3E4947;"), "lineNote", lineRow)
                                 : entryLabel(QStringLiteral("—"), QStringLiteral("color: #B8C0BE;"), "lineNote", lineRow);
        note->setWordWrap(true);
        // Room for two lines of text plus 4 pixels: a line spacing of 17 gives 38. A longer note
        // is cut off on screen, while lineTexts() still returns it whole.
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 4);
        cells->addWidget(note, 2);
        rows->addWidget(lineRow);
    }
    // Takes up the height left over, so that a few rows stay at the top instead of spreading out.
    rows->addStretch(1);
    m_lines->setWidget(m_linesBody);
    cardColumn->addWidget(m_lines, 1);
    outerColumn->addWidget(card, 1);
    return outer;
}

QWidget* JournalEntryView::buildFooter()
{
    const JournalTexts& s = JournalTexts::arabic();
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12, 20, 16);
    row->setSpacing(18);
    // The verdict and both totals come from the entry's own methods, not from the rows shown
    // above.
    const bool balanced = m_entry.isBalanced();
    const QColor colour = balanced ? kEntryDebit : theme::kError;
    m_balance = entryLabel((balanced ? QStringLiteral("✔ ") : QStringLiteral("⚠ ")) +
                               (balanced ? s.entryBalanced() : s.entryUnbalanced()),
                           QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 6px 12px;"
                                          " font-weight: 600;")
                               .arg(theme::css(colour, 0.12), theme::css(colour)),
                           "balance", footer);
    row->addWidget(m_balance);
    row->addStretch(1);
    // Appends caption, figure and currency sign to the row, so the order of the calls is the order
    // on screen. Unlike a line's amount, a total of 0 is shown as a figure and not as a dash.
    const auto total = [&](const QString& label, double amount, const char* name) -> QLabel* {
        row->addWidget(entryLabel(label, QStringLiteral("color: #6F7977;"), "totalLabel", footer));
        QLabel* figure = entryLabel(DoubleActions::formatCurrency(amount),
                                    QStringLiteral("font-size: 16px; font-weight: 900; color: black;"), name, footer);
        row->addWidget(figure);
        row->addWidget(new CurrencyText(kEntryGrey, 11, QFont::Bold, footer));
        return figure;
    };
    m_totalDebit = total(s.entryTotalDebit(), m_entry.totalDebit(), "totalDebit");
    row->addSpacing(12);
    m_totalCredit = total(s.entryTotalCredit(), m_entry.totalCredit(), "totalCredit");
    return footer;
}

// Uses the texts of the current language, whereas the rest of the view takes
// JournalTexts::arabic().
void JournalEntryView::retranslate() { m_close->setToolTip(JournalTexts::of().entryClose()); }

int JournalEntryView::lineCount() const
{
    // Counts by object name because the layout also holds the closing stretch, which is not a
    // line.
    return static_cast<int>(m_linesBody->findChildren<QWidget*>(QStringLiteral("entryLine"), Qt::FindDirectChildrenOnly).size());
}

QStringList JournalEntryView::lineTexts(int line) const
{
    // Children are listed in the order they were created, so index i here is line i of the entry.
    const QList<QWidget*> rows = m_linesBody->findChildren<QWidget*>(QStringLiteral("entryLine"), Qt::FindDirectChildrenOnly);
    if (line < 0 || line >= rows.size()) return {};
    QWidget* row = rows.at(line);
    const auto text = [row](const char* name) {
        const QLabel* label = row->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    };
    // Gives four texts as displayed: account, debit, credit, note. The account number, when there
    // is one, follows the name after a line break with its "#" and converted digits, and an amount
    // not above 0 comes back as the dash. An index out of range has already returned an empty
    // list.
    QString account = text("account");
    if (const QString number = text("accountNo"); !number.isEmpty()) account += u'\n' + number;
    return {account, text("debit"), text("credit"), text("lineNote")};
}

}  // namespace korval
