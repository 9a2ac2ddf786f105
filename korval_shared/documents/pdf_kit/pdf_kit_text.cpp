#include "korval_shared/documents/pdf_kit/pdf_kit_internal.h"

#include "korval_shared/l10n/bidi_isolate.h"

#include <QFont>
#include <QImage>
#include <QTextLayout>

#include <cmath>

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
        painter.save();
        painter.setPen(QPen(m_opts.color));
        if (m_opts.clip || m_overflows) {
            // Lines packed closer than the font's spacing may reach above and below the box.
            const double reach = m_opts.lineHeight > 0 ? m_size.height() : 0;
            painter.setClipRect(QRectF(topLeft, m_size).adjusted(0, -reach, 0, reach), Qt::IntersectClip);
        }
        for (int i = 0; i < m_kept; ++i) m_layout->lineAt(i).draw(&painter, topLeft);
        painter.restore();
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
            double needed = whole(size);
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
        m_layout = std::make_unique<QTextLayout>(wraps ? brokenAtBlanks(context, size, width) : m_content,
                                                 fontFor(context, size), &measureDevice());
        QTextOption option(absoluteAlignment(m_opts.align, m_direction));
        option.setTextDirection(m_direction);
        option.setWrapMode(QTextOption::NoWrap);
        m_layout->setTextOption(option);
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
    QFont fontFor(const LayoutContext& context, double size) const
    {
        QFont font(context.fontFamily);
        font.setPointSizeF(size);
        font.setWeight(m_opts.bold ? QFont::Bold : QFont::Normal);
        font.setHintingPreference(QFont::PreferNoHinting);
        // Unshaped Latin has no ligatures, whose glyphs would not read back as text.
        if (!m_shaped) font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }

    double naturalWidth(const LayoutContext& context, double size) const { return widthOf(context, size, m_content); }

    // The widest line of `content` set without wrapping.
    double widthOf(const LayoutContext& context, double size, const QString& content) const
    {
        QTextLayout probe(content, fontFor(context, size), &measureDevice());
        QTextOption option;
        option.setTextDirection(m_direction);
        option.setWrapMode(QTextOption::NoWrap);
        probe.setTextOption(option);
        probe.beginLayout();
        double widest = 0;
        for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
            line.setLineWidth(kUnbounded);
            widest = std::max(widest, line.naturalTextWidth());
        }
        probe.endLayout();
        return std::ceil(widest * 100) / 100;
    }

    double widestWord(const LayoutContext& context, double size) const
    {
        double widest = 0;
        for (const QString& paragraph : m_content.split(QChar::LineSeparator))
            for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                widest = std::max(widest, widthOf(context, size, word));
        return widest;
    }

    // The text with a line break at each blank where the words before it fill the width.
    QString brokenAtBlanks(const LayoutContext& context, double size, double width) const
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
    std::unique_ptr<QTextLayout> m_layout;
    int m_kept = 0;
    bool m_overflows = false;
};

}  // namespace

W text(const QString& content, const TextOpts& opts) { return std::make_shared<TextWidget>(content, opts); }

}  // namespace korval::pdf
