#pragma once
// A small declarative page kit over QPdfWriter and QPainter. A page is a tree of
// widgets; the document measures every tree first (so a roll page is exactly as tall as
// its content) and then paints it. Units are PDF points (72 to the inch).
//
// Width rules: rows, columns and tables fill the width they are given; boxes wrap their
// child unless given a width (or told to expand); texts, images and codes keep their
// natural size. A "tight" layout (flex slots, table cells, stretched columns) makes a
// widget exactly as wide as its slot. Heights follow the content; fixed-size pages
// stretch their body to the page and hand the extra height to flex children.
//
// Direction: each page has one; any widget may set its own. Rows run from the right in
// right-to-left parts; tables keep their first column at the left whatever the direction.
// Start/End alignments follow the direction, Left/Right do not.
//
// A layout is a description, for example one A4 page:
//   Document doc(font);
//   doc.addPage(Page::fixedPage(kA4, Insets::all(20), column({
//       row({text(title, {.size = 18, .bold = true}), flex(1, space(0, 0)), image(logo, {.height = 60})}),
//       table({.columns = {0.05, 0.6, 0.35}, .border = Side::solid(0.5)}, rows),
//       flex(1, box({.valign = VAlign::Bottom, .expand = true}, totals)),
//   })));
//   doc.save(path);
// Optional parts can be written in place as `condition ? widget : nullptr`. Options are
// designated initialisers, given in the order their struct declares them.
#include <QByteArray>
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace korval::pdf {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kPointsPerCm = 72.0 / 2.54;
constexpr double mm(double millimetres) { return millimetres * kPointsPerMm; }
constexpr double cm(double centimetres) { return centimetres * kPointsPerCm; }
// The room given to a widget asked for its natural size.
constexpr double kUnbounded = 1e9;

inline const QSizeF kA4{595.28, 841.89};

// Auto: a text takes the direction of its first strong character (left to right when it
// has none); a container inherits.
enum class Dir { Inherit, Ltr, Rtl, Auto };
enum class Align { Start, Center, End, Left, Right };
enum class VAlign { Top, Center, Bottom, Fill };  // Fill stretches the child to the height
enum class MainAxis { Start, Center, End, SpaceBetween, SpaceAround, SpaceEvenly };
enum class CrossAxis { Start, Center, End, Stretch };
enum class LineStyle { Solid, Dotted, Dashed };

struct Side {
    double width = 0;
    LineStyle style = LineStyle::Solid;
    QColor color = Qt::black;

    bool visible() const { return width > 0; }
    static Side solid(double width, QColor color = Qt::black) { return {width, LineStyle::Solid, color}; }
    static Side dotted(double width, QColor color = Qt::black) { return {width, LineStyle::Dotted, color}; }
    static Side dashed(double width, QColor color = Qt::black) { return {width, LineStyle::Dashed, color}; }
};

struct Insets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr Insets all(double v) { return {v, v, v, v}; }
    static constexpr Insets symmetric(double horizontal, double vertical)
    {
        return {horizontal, vertical, horizontal, vertical};
    }
    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
};

struct Border {
    Side left;
    Side top;
    Side right;
    Side bottom;

    static Border all(Side side) { return {side, side, side, side}; }
    bool any() const { return left.visible() || top.visible() || right.visible() || bottom.visible(); }
    Insets widths() const { return {left.width, top.width, right.width, bottom.width}; }
};

struct LayoutContext {
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString fontFamily;
};

class Widget {
public:
    virtual ~Widget() = default;

    // Lays the widget out in at most `maxWidth` points (kUnbounded asks for its natural
    // width); `tight` makes it exactly that wide. Returns the size, also kept.
    QSizeF layout(const LayoutContext& context, double maxWidth, bool tight = false);
    // Makes the laid-out widget at least `height` tall.
    virtual void stretchTo(double height);
    virtual void paint(QPainter& painter, QPointF topLeft) const = 0;

    QSizeF size() const { return m_size; }
    Qt::LayoutDirection direction() const { return m_direction; }

protected:
    explicit Widget(Dir own = Dir::Inherit) : m_own(own) {}
    virtual QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) = 0;

    QSizeF m_size;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;

private:
    Dir m_own;
};

using W = std::shared_ptr<Widget>;

// ---- Text -----------------------------------------------------------------------------

struct TextOpts {
    double size = 12;
    bool bold = false;
    QColor color = Qt::black;
    Align align = Align::Start;  // of the lines within the text's width
    Dir dir = Dir::Inherit;
    int maxLines = 0;           // 0: no limit; lines beyond are dropped
    bool clip = false;          // one line per paragraph, cut where it overflows
    bool shrinkToFit = false;   // one line per paragraph, the size lowered until it fits
    // Line spacing as a multiple of the size, each line centred on its own; 0 keeps the
    // font's (which is generous for fonts made for Arabic marks).
    double lineHeight = 0;
};

// "\n" breaks lines. A text wraps only between words: a word (an amount is one) wider
// than the room makes the whole text smaller, down to 3 pt, never broken. Latin-only
// texts are set without ligatures so that the PDF's text reads back as written; texts of
// other scripts are fully shaped, and the numbers in them (dates, codes, amounts) keep
// their left-to-right order.
W text(const QString& content, const TextOpts& opts = {});

// ---- Containers -----------------------------------------------------------------------

struct BoxOpts {
    std::optional<double> width;   // clamped to the room given
    std::optional<double> height;  // fixed height
    Insets margin;
    Insets padding;
    Border border;
    double radius = 0;  // rounds a border drawn alike on all sides, and the background
    std::optional<QColor> background;
    Align align = Align::Start;  // of the child, when the box is wider than it
    VAlign valign = VAlign::Top;
    bool expand = false;  // take all the width given
    bool clip = false;    // cut the child at the padding edge
    Dir dir = Dir::Inherit;
};
W box(const BoxOpts& opts, W child = nullptr);

struct ColumnOpts {
    CrossAxis cross = CrossAxis::Start;
    double spacing = 0;
    bool shrink = false;  // as wide as the widest child instead of all the width given
    Dir dir = Dir::Inherit;
};
// Null children are skipped, so optional parts can be written in place.
W column(const ColumnOpts& opts, std::vector<W> children);
W column(std::vector<W> children);

// Children outside flex slots take their natural widths; when these do not fit, each is
// given room in proportion to its natural width (texts then wrap or shrink).
struct RowOpts {
    MainAxis main = MainAxis::Start;
    CrossAxis cross = CrossAxis::Center;
    double spacing = 0;
    bool shrink = false;  // as wide as its children instead of all the width given
    Dir dir = Dir::Inherit;
};
W row(const RowOpts& opts, std::vector<W> children);
W row(std::vector<W> children);

// In a row: a slot of `share` parts of the width the other children leave, exactly that
// wide (flex) or at most that wide (flexible). In a column: the share of the extra
// height when the column is stretched.
W flex(double share, W child);
W flexible(double share, W child);

// Takes the height it is stretched to (a fixed page's body): a child taller than that is
// drawn scaled down, proportions kept, centred across; a shorter one is stretched.
W fitHeight(W child);

// Empty space; in a column give the height, in a row the width.
W space(double width, double height);
inline W gap(double height) { return space(0, height); }
inline W hgap(double width) { return space(width, 0); }

// ---- Tables ---------------------------------------------------------------------------

struct TableRow {
    std::vector<W> cells;  // null cells stay empty
    std::optional<Side> border;  // frames every cell of the row; else the table's
    std::optional<QColor> background;
    bool spans = false;   // its first cell alone, across every column
    bool joined = false;  // no rule above it: the row goes on with the one before
};

struct TableOpts {
    std::vector<double> columns;   // width proportions; empty: equal columns
    bool columnsByContent = false; // proportions from the widest cell of each column
    std::optional<double> width;   // else all the width given
    Side border;                   // frames every cell
    VAlign valign = VAlign::Top;   // of the cells in their row; Fill stretches them
};
// The columns are scaled alike to fill the table's width exactly.
W table(const TableOpts& opts, std::vector<TableRow> rows);

// ---- Graphics -------------------------------------------------------------------------

struct RuleOpts {
    double thickness = 1;
    double band = 1;  // the height; the line is centred in it
    std::optional<double> length;  // else all the width given
    QColor color = QColor(0x8c, 0x8c, 0x8c);
    LineStyle style = LineStyle::Solid;
};
W rule(const RuleOpts& opts);

struct ImageOpts {
    std::optional<double> width;
    std::optional<double> height;
    Align align = Align::Center;  // of the picture in its box
    bool cover = false;  // fill the whole box, centred, cutting what overflows
    double radius = 0;   // rounds the corners of the box
};
// The picture is scaled to fit its box (or to cover it), keeping its proportions. Throws
// std::invalid_argument when the bytes are not a readable image.
W image(const QByteArray& bytes, const ImageOpts& opts = {});
bool isReadableImage(const QByteArray& bytes);

enum class Symbology { Ean13, Ean8, UpcA, UpcE, Code128 };

struct BarcodeOpts {
    double width = 120;     // of the bars
    double height = 40;     // of the bars
    double textSize = 0;    // human-readable digits under the bars; 0 draws none
    double textGap = 3;
    bool textBold = true;
    QColor color = Qt::black;
    // Each bar is drawn this many points narrower, about its middle: printers widen
    // bars by part of a dot.
    double barReduction = 0;
};
// The bars, from the first to the last, are drawn `width` wide (less when the room is
// narrower); the quiet zones are the surroundings' to keep. Throws std::invalid_argument
// when the data is empty or not valid for the symbology.
W barcode(Symbology symbology, const QString& data, const BarcodeOpts& opts = {});
// The symbol's width in modules, bars only, and the quiet zones (in modules) it needs
// on its left and right. Throws as barcode() does.
struct BarcodeMetrics {
    int modules = 0;
    int quietLeft = 0;
    int quietRight = 0;
};
BarcodeMetrics barcodeMetrics(Symbology symbology, const QString& data);
bool isValidBarcode(Symbology symbology, const QString& data);
// The first symbology that takes the data, in the order EAN-13, EAN-8, UPC-A, UPC-E;
// anything else is Code 128 (a 5-digit EAN-5 value too: EAN-5 is only an add-on).
Symbology chooseSymbology(const QString& data);

// The data is encoded as UTF-8 bytes, error correction level M. Throws
// std::invalid_argument for empty data.
W qrCode(const QString& data, double side, QColor color = Qt::black);

// ---- Pages and documents --------------------------------------------------------------

struct Page {
    QSizeF size;  // points; a roll page's height is its content's
    bool roll = false;
    Insets margins;
    Dir dir = Dir::Ltr;
    W body;
    bool clip = false;  // cut the content at the margins

    static Page rollPage(double width, const Insets& margins, W body, Dir dir = Dir::Ltr)
    {
        return {QSizeF(width, 0), true, margins, dir, std::move(body), false};
    }
    static Page fixedPage(QSizeF size, const Insets& margins, W body, Dir dir = Dir::Rtl, bool clip = false)
    {
        return {size, false, margins, dir, std::move(body), clip};
    }
};

class Document {
public:
    // Every text of the document is set in this font (registered once per process).
    // Throws std::runtime_error when the bytes are not a usable font.
    explicit Document(const QByteArray& fontBytes, const QString& title = {});

    void addPage(Page page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // The size `widget` takes when laid out `width` wide in this document's font, as on
    // a page running in `dir`; for layouts that decide what goes on which page.
    QSizeF measure(const W& widget, double width, Dir dir = Dir::Rtl) const;

    // Measures every page, then writes the PDF. A document without pages is a
    // programming error (std::logic_error). Page sizes are whole points in the file: a
    // roll page is rounded up, a fixed page to the nearest point.
    QByteArray toPdf();
    // Writes the PDF to `path` atomically; throws std::runtime_error on failure.
    void save(const QString& path);
    // The size of each page as written (after toPdf or save).
    const std::vector<QSizeF>& pageSizes() const { return m_sizes; }

private:
    QString m_family;
    QString m_title;
    std::vector<Page> m_pages;
    std::vector<QSizeF> m_sizes;
};

// A document written to its file as its pages come: each page is measured and painted
// when it is added and then let go, so that a document of thousands of pages holds one
// at a time. Pages are written as Document writes them. The file takes the place of
// `path` only at finish(); a stream dropped unfinished (an exception) leaves what was
// there.
class PageStream {
public:
    // Throws std::runtime_error when the bytes are not a usable font or the file cannot
    // be started.
    PageStream(const QByteArray& fontBytes, const QString& path, const QString& title = {});
    ~PageStream();
    PageStream(const PageStream&) = delete;
    PageStream& operator=(const PageStream&) = delete;

    void addPage(Page page);
    int pageCount() const { return m_pageCount; }
    // Puts the file in place. Without pages it is a programming error (std::logic_error);
    // a failed write throws std::runtime_error.
    void finish();

private:
    struct Output;
    QString m_family;
    QString m_path;
    std::unique_ptr<Output> m_out;
    int m_pageCount = 0;
};

// ---- Fonts ----------------------------------------------------------------------------

enum class BundledFont { Regular, Bold };
// The shipped document font files (Amiri, SIL Open Font License).
QByteArray bundledFont(BundledFont face);
// Registers the font (and, once, the shipped faces, so that bold texts of the shipped
// family get its bold face); returns its family. Throws std::runtime_error for bytes that
// are not a font.
QString registerFont(const QByteArray& fontBytes);

}  // namespace korval::pdf
