#pragma once
// Reads a written PDF back with Qt Pdf: pages, their sizes, their text, where a text
// stands and what the page looks like; and, with poppler's pdftotext, its printed lines.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QPainter>
#include <QPdfSelection>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace korval::test {

class PdfProbe {
public:
    explicit PdfProbe(const QByteArray& bytes) : m_bytes(bytes) { open(); }
    static PdfProbe fromFile(const QString& path)
    {
        QFile f(path);
        return PdfProbe(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }

    bool ok() const { return m_doc->status() == QPdfDocument::Status::Ready; }
    int pages() const { return m_doc->pageCount(); }
    QSizeF pageSize(int page = 0) const { return m_doc->pagePointSize(page); }
    QString text(int page = 0) const { return m_doc->getAllText(page).text(); }
    // Whether `text` holds `expected`. Qt Pdf reads some rows of mixed Arabic and Latin
    // right to left and then gives the digit groups of a number in reverse order
    // ("1,426.00" as "00.426,1"); for a text with digits both readings count.
    static bool reads(const QString& text, const QString& expected)
    {
        if (text.contains(expected)) return true;
        if (!std::any_of(expected.begin(), expected.end(), [](QChar c) { return c.isDigit(); })) return false;
        QStringList groups;
        QString digits;
        for (const QChar c : expected) {
            if (c.isDigit()) {
                digits += c;
                continue;
            }
            if (!digits.isEmpty()) groups << digits;
            digits.clear();
            groups << QString(c);
        }
        if (!digits.isEmpty()) groups << digits;
        std::reverse(groups.begin(), groups.end());
        return text.contains(groups.join(QString()));
    }
    // The box of the first occurrence of `needle` on the page, in points from the top
    // left; empty when absent.
    QRectF boundsOf(const QString& needle, int page = 0) const
    {
        const qsizetype at = text(page).indexOf(needle);
        if (at < 0) return {};
        return m_doc->getSelectionAtIndex(page, static_cast<int>(at), static_cast<int>(needle.size())).boundingRectangle();
    }
    // The page's text as it stands, from poppler's pdftotext in layout mode: one string a
    // printed line, each read from left to right, so that numbers read as printed
    // whatever order the file holds them in. (The document font's Arabic glyphs do not
    // map back to letters: Arabic reads as noise.)
    std::vector<QString> lines(int page = 0) const
    {
        std::vector<QString> result;
        for (const QString& line : pdftotext(QStringLiteral("-layout"), page).split(QLatin1Char('\n'))) {
            // Without the direction marks poppler puts round what it reads right to left.
            QString plain;
            for (const QChar c : line)
                if (!(c >= QChar(0x202A) && c <= QChar(0x202E)) && !(c >= QChar(0x2066) && c <= QChar(0x2069))) plain += c;
            if (!plain.trimmed().isEmpty()) result.push_back(plain.simplified());
        }
        return result;
    }
    // The page's words with their boxes, in points from the top left (poppler's pdftotext
    // in bounding-box mode). A box is as tall as its word's font size makes it.
    struct Word {
        QString text;
        QRectF box;
    };
    std::vector<Word> words(int page = 0) const
    {
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
        std::vector<Word> result;
        for (auto it = word.globalMatch(pdftotext(QStringLiteral("-bbox"), page)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QString text = m.captured(5);
            text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            text.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            result.push_back({text, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        return result;
    }
    // The bounds of all the text of the page.
    QRectF textBounds(int page = 0) const { return m_doc->getAllText(page).boundingRectangle(); }
    // The page drawn at `scale` pixels per point on white.
    QImage render(int page = 0, double scale = 2.0) const
    {
        const QSizeF pts = pageSize(page);
        QImage image = m_doc->render(page, QSize(qRound(pts.width() * scale), qRound(pts.height() * scale)));
        QImage white(image.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QPainter p(&white);
        p.drawImage(0, 0, image);
        return white;
    }
    // What the page's QR code holds, read by zbarimg from the page drawn at `scale`;
    // empty when none reads.
    QByteArray qrCode(int page = 0, double scale = 3.0) const
    {
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("page.png"));
        if (!render(page, scale).save(png)) return {};
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
        if (!zbar.waitForFinished(60000)) return {};
        return zbar.readAllStandardOutput().trimmed();
    }

private:
    // What poppler's pdftotext writes for one page in `mode`.
    QString pdftotext(const QString& mode, int page) const
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("probe.pdf"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(m_bytes) != m_bytes.size()) return {};
        out.close();
        QProcess process;
        const QString number = QString::number(page + 1);
        process.start(QStringLiteral("pdftotext"), {mode, QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                                                    number, QStringLiteral("-l"), number, file, QStringLiteral("-")});
        if (!process.waitForFinished(30000)) return {};
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    void open()
    {
        m_buffer = std::make_unique<QBuffer>(&m_bytes);
        m_buffer->open(QIODevice::ReadOnly);
        m_doc = std::make_unique<QPdfDocument>();
        m_doc->load(m_buffer.get());
    }

    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfDocument> m_doc;
};

}  // namespace korval::test
