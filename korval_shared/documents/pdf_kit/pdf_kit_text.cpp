#include "korval_shared/documents/pdf_kit/pdf_kit_internal.h"

#include "korval_shared/l10n/bidi_isolate.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace korval::pdf {

namespace {

// Below this a text is no longer read; it is then cut rather than made smaller.
constexpr double kMinimumSize = 3;

// Metrics are taken at 72 dots per inch, where one pixel is one point, as painted.
const QPaintDevice& measureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(2835);  // 72.009 dpi, read back as 72
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

// Latin, Greek and Cyrillic read the same without shaping; everything else (Arabic
// above all) needs it.
bool needsShaping(const QString& text)
{
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Unknown:
        case QChar::Script_Inherited:
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic: continue;
        default: return true;
        }
    }
    return false;
}

Qt::Alignment absoluteAlignment(Align align, Qt::LayoutDirection dir)
{
    const bool rtl = dir == Qt::RightToLeft;
    switch (align) {
    case Align::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case Align::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case Align::Center: return Qt::AlignHCenter;
    case Align::Start: return (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    case Align::End: return (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

Dir ownDirection(const QString& content, Dir dir)
{
    if (dir != Dir::Auto) return dir;
    return content.isRightToLeft() ? Dir::Rtl : Dir::Ltr;
}

class TextWidget final : public Widget {
public:
    TextWidget(const QString& content, const TextOpts& opts) : Widget(ownDirection(content, opts.dir)), m_opts(opts)
    {
        m_content = content;
        m_content.replace(QLatin1Char('\n'), QChar::LineSeparator);
        m_shaped = needsShaping(m_content);
        // Numbers, dates and codes in an Arabic text (a note, an address) keep their order.
        if (m_shaped) m_content = numbersIsolated(m_content);
    }

    void paint(QPainter& painter, QPointF topLeft) const override
    {
        if (!m_layout) return;
        // The painter's state is saved only round a clip: every part sets the pen it draws
        // with, and each saved state costs the PDF a block of its own.
        const bool clips = m_opts.clip || m_overflows;
        if (clips) {
            painter.save();
            // Lines packed closer than the font's spacing may reach above and below the box.
            const double reach = m_opts.lineHeight > 0 ? m_size.height() : 0;
            painter.setClipRect(QRectF(topLeft, m_size).adjusted(0, -reach, 0, reach), Qt::IntersectClip);
        }
        const QPen pen(m_opts.color);
        if (painter.pen() != pen) painter.setPen(pen);
        for (int i = 0; i < m_kept; ++i) m_layout->lineAt(i).draw(&painter, topLeft);
        if (clips) painter.restore();
    }

protected:
    QSizeF doLayout(const LayoutContext& context, double maxWidth, bool tight) override
    {
        const bool oneLine = m_opts.clip || m_opts.shrinkToFit;
        double size = m_opts.size;
        double natural = naturalWidth(context, size);
        if (detail::bounded(maxWidth)) {
            // What must stay whole: the whole text on one line, or else its widest word.
            // Words (an amount is one) are never broken: the size gives way instead.
            const auto whole = [&](double s) {
                return m_opts.shrinkToFit ? naturalWidth(context, s) : (m_opts.clip ? 0.0 : widestWord(context, s));
            };
            // No word is wider than the line it is on: a text that fits whole needs no
            // look at its words.
            double needed = natural <= maxWidth + 0.01 ? natural : whole(size);
            for (int i = 0; i < 6 && needed > maxWidth + 0.01 && size > kMinimumSize; ++i) {
                size = std::max(kMinimumSize, std::floor(size * maxWidth / needed * 100) / 100);
                needed = whole(size);
            }
            if (size != m_opts.size) natural = naturalWidth(context, size);
        }
        double width = natural;
        if (detail::bounded(maxWidth)) width = tight ? maxWidth : std::min(natural, maxWidth);
        const bool wraps = !oneLine && natural > width + 0.01;

        // Lines are broken here, at blanks only: the script's own break rules would also
        // break after a hyphen ("E-" above "Payment").
        Shaping& shaping = shapingAt(context, size);
        if (wraps) {
            const QString broken = brokenAtBlanks(context, size, width);
            if (!shaping.wrapped || shaping.wrapped->text() != broken) shaping.wrapped = shaped(broken, context, size);
            m_layout = shaping.wrapped.get();
        } else if (m_opts.clip && natural > width + 0.01) {
            // Cut with a mark that says so: a line drawn whole under a clip would leave its
            // hidden rest in the file, where copying or searching the page finds it.
            const QString cut = elided(context, size, width);
            if (!shaping.wrapped || shaping.wrapped->text() != cut) shaping.wrapped = shaped(cut, context, size);
            m_layout = shaping.wrapped.get();
        } else {
            m_layout = shaping.whole.get();
        }
        QTextOption option(absoluteAlignment(m_opts.align, m_direction));
        option.setTextDirection(m_direction);
        option.setWrapMode(QTextOption::NoWrap);
        m_layout->setTextOption(option);
        // A layout laid out again keeps its shaped glyphs: only the lines are placed anew.
        m_layout->beginLayout();
        const double step = m_opts.lineHeight > 0 ? m_opts.lineHeight * size : 0;
        double y = 0;
        for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
            line.setLineWidth(width);
            if (step > 0) {
                line.setPosition(QPointF(0, y - (line.height() - step) / 2));
                y += step;
            } else {
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
        }
        m_layout->endLayout();
        const int count = m_layout->lineCount();
        m_kept = m_opts.maxLines > 0 ? std::min(count, m_opts.maxLines) : count;
        double height = 0;
        for (int i = 0; i < m_kept; ++i) height += step > 0 ? step : m_layout->lineAt(i).height();
        m_overflows = natural > width + 0.01 && !wraps;
        return {width, height};
    }

private:
    // The text shaped at one size: a widget is laid out several times (natural width
    // first, then in its room), and shaping is the costly part, so each size is shaped
    // once and measured once.
    struct Shaping {
        double size = 0;
        QString family;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        std::unique_ptr<QTextLayout> whole;    // the text as written; also drawn when it is not wrapped
        std::unique_ptr<QTextLayout> wrapped;  // broken at blanks, for the last width that needed it
        double natural = 0;
        std::optional<double> widestWord;
        QHash<QString, double> widths;  // of words and of lines tried while wrapping
    };

    Shaping& shapingAt(const LayoutContext& context, double size)
    {
        for (const auto& s : m_shapings)
            if (s->size == size && s->direction == m_direction && s->family == context.fontFamily) return *s;
        auto s = std::make_unique<Shaping>();
        s->size = size;
        s->family = context.fontFamily;
        s->direction = m_direction;
        s->whole = shaped(m_content, context, size);
        s->natural = widestLine(*s->whole);
        m_shapings.push_back(std::move(s));
        return *m_shapings.back();
    }

    // A layout that keeps its glyphs after each pass: Qt's default drops them, and the
    // text would be shaped again for every pass and once more when painted.
    std::unique_ptr<QTextLayout> shaped(const QString& content, const LayoutContext& context, double size) const
    {
        auto layout = std::make_unique<QTextLayout>(content, fontFor(context, size), &measureDevice());
        layout->setCacheEnabled(true);
        return layout;
    }

    QFont fontFor(const LayoutContext& context, double size) const
    {
        QFont font(context.fontFamily);
        font.setPointSizeF(size);
        font.setWeight(m_opts.bold ? QFont::Bold : QFont::Normal);
        font.setHintingPreference(QFont::PreferNoHinting);
        // Unshaped Latin has no ligatures, whose glyphs would not read back as text.
        if (!m_shaped) font.setStyleStrategy(QFont::PreferNoShaping);
        else if (coveredBy(font)) font.setStyleStrategy(QFont::NoFontMerging);
        return font;
    }

    // Whether the font has a glyph for every character of the text but the invisible
    // marks that steer its direction (the isolates around its numbers). Left to Qt, those
    // marks would be drawn from a fallback font, which the PDF would then embed whole,
    // for nothing to see.
    bool coveredBy(QFont font) const
    {
        font.setStyleStrategy(QFont::NoFontMerging);
        const QString key = font.family() + QLatin1Char(font.bold() ? 'b' : 'r');
        if (m_coverage && m_coverage->first == key) return m_coverage->second;
        const QFontMetricsF metrics(font, &measureDevice());
        bool covered = true;
        for (const uint c : m_content.toUcs4()) {
            if (QChar::category(c) == QChar::Other_Format || c == QChar::LineSeparator) continue;
            if (!metrics.inFontUcs4(c)) {
                covered = false;
                break;
            }
        }
        m_coverage.emplace(key, covered);
        return covered;
    }

    double naturalWidth(const LayoutContext& context, double size) { return shapingAt(context, size).natural; }

    // The widest line of the layout's text set without wrapping.
    double widestLine(QTextLayout& layout) const
    {
        QTextOption option;
        option.setTextDirection(m_direction);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        double widest = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(kUnbounded);
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return std::ceil(widest * 100) / 100;
    }

    // The widest line of `content` set without wrapping, measured once per size.
    double widthOf(const LayoutContext& context, double size, const QString& content)
    {
        Shaping& shaping = shapingAt(context, size);
        if (const auto it = shaping.widths.constFind(content); it != shaping.widths.constEnd()) return *it;
        QTextLayout probe(content, fontFor(context, size), &measureDevice());
        const double width = widestLine(probe);
        shaping.widths.insert(content, width);
        return width;
    }

    double widestWord(const LayoutContext& context, double size)
    {
        Shaping& shaping = shapingAt(context, size);
        if (!shaping.widestWord) {
            double widest = 0;
            for (const QString& paragraph : m_content.split(QChar::LineSeparator))
                for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    widest = std::max(widest, widthOf(context, size, word));
            shaping.widestWord = widest;
        }
        return *shaping.widestWord;
    }

    // Each paragraph cut to the width, an ellipsis where it was cut.
    QString elided(const LayoutContext& context, double size, double width) const
    {
        const QFontMetricsF metrics(fontFor(context, size), &measureDevice());
        QStringList lines;
        for (const QString& paragraph : m_content.split(QChar::LineSeparator))
            lines << metrics.elidedText(paragraph, Qt::ElideRight, width);
        return lines.join(QChar::LineSeparator);
    }

    // The text with a line break at each blank where the words before it fill the width.
    QString brokenAtBlanks(const LayoutContext& context, double size, double width)
    {
        QStringList lines;
        for (const QString& paragraph : m_content.split(QChar::LineSeparator)) {
            const QStringList words = paragraph.split(QLatin1Char(' '));
            QString line = words.front();
            for (qsizetype i = 1; i < words.size(); ++i) {
                const QString longer = line + QLatin1Char(' ') + words[i];
                if (line.trimmed().isEmpty() || widthOf(context, size, longer) <= width + 0.01) {
                    line = longer;
                } else {
                    lines << line;
                    line = words[i];
                }
            }
            lines << line;
        }
        return lines.join(QChar::LineSeparator);
    }

    QString m_content;
    TextOpts m_opts;
    bool m_shaped = false;
    std::vector<std::unique_ptr<Shaping>> m_shapings;
    QTextLayout* m_layout = nullptr;  // one of m_shapings' layouts
    int m_kept = 0;
    bool m_overflows = false;
    mutable std::optional<std::pair<QString, bool>> m_coverage;  // face, and whether it covers the text
};

}  // namespace

W text(const QString& content, const TextOpts& opts) { return std::make_shared<TextWidget>(content, opts); }

}  // namespace korval::pdf
