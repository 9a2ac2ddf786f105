/*
 * Shows a picture with a movable crop frame and writes the framed part as a PNG file. The drawing
 * area keeps the frame in picture pixels and converts to widget coordinates only to paint and to
 * test the mouse, so resizing the dialog does not change the crop. The dialog around it exchanges
 * the frame as fractions, cuts from the full-resolution source and closes with the new file's
 * name. A source that cannot be read still opens the dialog, but with Save disabled.
 */
#include "korval_pos/widgets/catalogue/image_cropper.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/widgets/animations.h"
#include "korval_pos/widgets/dialogs/floating_message.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/theme.h"
#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/bson_id.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/owner_only_save_file.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

// The picture fitted into the area with the square frame over it: a drag inside the
// frame moves it, a drag at a corner resizes it about the opposite corner.
class CropArea : public QWidget {
public:
    CropArea(const QImage& image, QWidget* parent) : QWidget(parent), m_image(image)
    {
        setMinimumSize(520, 380);
        setMouseTracking(true);
        if (m_image.isNull()) return;
        // The initial 0.1 .. 0.9 rectangle, made square on its shorter side.
        const double side = std::min(m_image.width(), m_image.height()) * 0.8;
        // Centres the frame. An 800 x 600 picture gives a side of 480 at left 160 and top 60.
        m_frame = QRectF((m_image.width() - side) / 2, (m_image.height() - side) / 2, side, side);
    }

    QRectF frame() const { return m_frame; }
    // Mouse drags and the dialog's setFrame both come through here, so neither can leave the frame
    // outside the picture.
    void setFrame(const QRectF& pixels) { m_frame = clamped(pixels); update(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x26, 0x2B, 0x2B));
        if (m_image.isNull()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(shown(), m_image);
        const QRectF f = toView(m_frame);
        QPainterPath outside;
        outside.addRect(shown());
        QPainterPath inside;
        inside.addRect(f);
        // Darkens the picture outside the frame by filling the picture's rectangle with the frame
        // cut out of it.
        p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));
        const QColor primary = theme::kPrimary;
        p.setPen(QPen(primary, 2));
        p.drawRect(f);
        p.setPen(QPen(primary, 1));
        for (int i = 1; i < 3; ++i) {
            p.drawLine(QPointF(f.left() + f.width() * i / 3, f.top()), QPointF(f.left() + f.width() * i / 3, f.bottom()));
            p.drawLine(QPointF(f.left(), f.top() + f.height() * i / 3), QPointF(f.right(), f.top() + f.height() * i / 3));
        }
        p.setBrush(primary);
        // The handles are 12 widget pixels wide whatever the picture's scale, and centred on the
        // corners.
        for (const QPointF& c : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()})
            p.drawRect(QRectF(c - QPointF(6, 6), QSizeF(12, 12)));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        const QPointF at = event->position();
        const QRectF f = toView(m_frame);
        m_corner = -1;
        // The order matters to mouseMoveEvent: an odd index is a right corner, and an index of 2
        // or 3 is a bottom one.
        const QPointF corners[] = {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()};
        // A corner can be caught from up to 14 widget pixels away, even outside the frame, and
        // takes precedence over moving. If several are in reach, the last one tested wins.
        for (int i = 0; i < 4; ++i)
            if (QLineF(at, corners[i]).length() < 14) m_corner = i;
        m_dragging = m_corner >= 0 || f.contains(at);
        m_last = at;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Mouse tracking is on, so moves also arrive with no button held. Only a press on the
        // frame or near a corner starts a drag.
        if (!m_dragging) return;
        const double scale = this->scale();
        // Converts widget pixels to picture pixels: with the picture shown at half size, a
        // movement of 10 becomes 20.
        const QPointF delta = (event->position() - m_last) / scale;
        m_last = event->position();
        QRectF f = m_frame;
        if (m_corner < 0) {
            f.translate(delta);
        } else {
            // Square: the larger movement decides; the opposite corner stays.
            const double dx = (m_corner % 2 == 1) ? delta.x() : -delta.x();
            const double dy = (m_corner / 2 == 1) ? delta.y() : -delta.y();
            // Outward movement counts as positive for every corner. Dragging the top left corner
            // by (-20, -5) gives 20 and 5, so the side grows by 20; dragging it by (20, 5) gives
            // -20 and -5, so the side shrinks by 5, down to the minimum at most.
            const double side = std::max<double>(ImageCropper::kMinimumCrop, f.width() + std::max(dx, dy));
            const QPointF anchor = m_corner == 0 ? f.bottomRight() : m_corner == 1 ? f.bottomLeft()
                                   : m_corner == 2                ? f.topRight()
                                                                  : f.topLeft();
            // Rebuilds the rectangle from the fixed corner: for a right or bottom corner the
            // anchor is the left or top edge, otherwise that edge lies one side length before it.
            f = QRectF(m_corner % 2 == 1 ? anchor.x() : anchor.x() - side, m_corner / 2 == 1 ? anchor.y() : anchor.y() - side,
                       side, side);
        }
        setFrame(f);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        m_dragging = false;
    }

private:
    // The smaller ratio makes the whole picture fit. A 1000 x 500 picture in a 520 x 380 area
    // gives 0.52 and 0.76, so it is drawn at 0.52 as 520 x 260 with 60 pixels free above and
    // below. Without a picture the answer is 1, which avoids a division by zero.
    double scale() const
    {
        if (m_image.isNull()) return 1;
        return std::min(width() / double(m_image.width()), height() / double(m_image.height()));
    }
    QRectF shown() const
    {
        const double s = scale();
        const QSizeF size(m_image.width() * s, m_image.height() * s);
        return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    QRectF toView(const QRectF& pixels) const
    {
        const double s = scale();
        return QRectF(shown().topLeft() + pixels.topLeft() * s, pixels.size() * s);
    }
    // The size is limited before the position, because std::clamp needs an upper bound that is not
    // below the lower one. In a picture 800 wide, a frame 200 wide at left 700 is moved back to
    // 600.
    QRectF clamped(QRectF f) const
    {
        const QRectF bounds(QPointF(0, 0), QSizeF(m_image.size()));
        f.setWidth(std::min(f.width(), bounds.width()));
        f.setHeight(std::min(f.height(), bounds.height()));
        f.moveLeft(std::clamp(f.left(), 0.0, bounds.width() - f.width()));
        f.moveTop(std::clamp(f.top(), 0.0, bounds.height() - f.height()));
        return f;
    }

    QImage m_image;
    QRectF m_frame;
    bool m_dragging = false;
    int m_corner = -1;
    QPointF m_last;
};

ImageCropper::ImageCropper(const QString& sourceFile, QWidget* parent) : DialogCard(parent)
{
    QImageReader reader(sourceFile);
    // Applies the orientation stored in the file, so the size, the frame and the cut all refer to
    // the picture as it is seen.
    reader.setAutoTransform(true);
    m_source = reader.read();
    setObjectName(QStringLiteral("imageCropper"));
    theme::styleAsCard(this, 12);
    setMinimumSize(600, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    auto* header = new QHBoxLayout();
    auto* icon = new QLabel(QStringLiteral("✂"), this);
    icon->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(theme::css(theme::kPrimary)));
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 17px;"));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setStyleSheet(QStringLiteral("QToolButton { color: #3A4746; font-size: 16px; }"
                                          "QToolButton:disabled { color: #B0B8B7; }"));
    header->addWidget(icon);
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    column->addLayout(header);
    // The area gets the same image as m_source, which is why its frame can be used directly as
    // pixel coordinates when cropping.
    m_area = new CropArea(m_source, this);
    m_area->setObjectName(QStringLiteral("cropArea"));
    column->addWidget(m_area, 1);
    m_hint = new QLabel(this);
    m_hint->setStyleSheet(QStringLiteral("color: #5F6B6A; font-size: 12px;"));
    column->addWidget(m_hint);
    auto* footer = new QHBoxLayout();
    m_cancel = new QPushButton(this);
    m_save = new QPushButton(this);
    footer->addWidget(m_cancel, 1);
    footer->addWidget(m_save, 2);
    column->addLayout(footer);
    connect(m_close, &QToolButton::clicked, this, [this] { done(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    retranslate();
}

void ImageCropper::retranslate()
{
    const CatalogueTexts& s = CatalogueTexts::of();
    m_title->setText(s.cropImage());
    // English in both languages: isolated so an Arabic window keeps its word order.
    m_hint->setText(QStringLiteral("ⓘ  \u2066") + s.cropHint() + QStringLiteral("\u2069"));
    m_cancel->setText(s.cancel());
    // Passes the current state back in, so the Save caption changes language without ending a save
    // in progress.
    setSaving(m_saving);
}

void ImageCropper::showEvent(QShowEvent* event)
{
    DialogCard::showEvent(event);
    // A dialog can be shown more than once; the fade runs only the first time.
    if (m_faded) return;
    m_faded = true;
    transformFade(this)->setOpacity(0);
    enterThenDropEffect(this, kFadeMs, QEasingCurve::InOutQuad);
}

// The starting frame of an 800 x 600 picture, 160, 60, 480, 480, comes out as 0.2, 0.1, 0.6, 0.8.
// A missing picture gives an empty rectangle rather than a division by zero.
QRectF ImageCropper::frame() const
{
    if (m_source.isNull()) return {};
    const QRectF f = m_area->frame();
    return QRectF(f.left() / m_source.width(), f.top() / m_source.height(), f.width() / m_source.width(),
                  f.height() / m_source.height());
}

void ImageCropper::setFrame(const QRectF& fractions)
{
    m_area->setFrame(QRectF(fractions.left() * m_source.width(), fractions.top() * m_source.height(),
                            fractions.width() * m_source.width(), fractions.height() * m_source.height()));
}

QImage ImageCropper::cropped() const
{
    if (m_source.isNull()) return {};
    const QRectF f = m_area->frame();
    const QRect pixels(qRound(f.left()), qRound(f.top()), qRound(f.width()), qRound(f.height()));
    // Rounding position and size separately can pass the edge: left 0.5 and width 99.5 in a
    // picture 100 wide become 1 and 100. The intersection trims that, as QImage::copy would
    // otherwise add blank pixels.
    return m_source.copy(pixels.intersected(m_source.rect()));
}

void ImageCropper::setSaving(bool saving)
{
    m_saving = saving;
    const CommonTexts& s = CommonTexts::of();
    m_save->setText(saving ? s.saving() : s.save());
    // Save also needs a picture, so it stays disabled for an unreadable source even when nothing
    // is being saved.
    m_save->setEnabled(!saving && hasPicture());
    m_cancel->setEnabled(!saving);
    m_close->setEnabled(!saving);
}

void ImageCropper::save()
{
    if (m_saving) return;
    setSaving(true);
    const QString folder = m_folder.isEmpty() ? imagesDir() : m_folder;
    makeOwnerOnlyFolder(folder);
    const QString name = BsonId::generate() + QStringLiteral(".png");
    const QImage image = cropped();
    OwnerOnlySaveFile file(QDir(folder).filePath(name));
    // The steps run from left to right and stop at the first failure: an empty crop opens no file,
    // and commit is reached only after the whole PNG has been encoded.
    const bool written = !image.isNull() && file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
    if (!written) {
        logLine(QStringLiteral("[images] the picture could not be written: ") + file.errorString());
        FloatingMessage::show(this, CommonTexts::of().errorSavingData(), FloatingMessage::Kind::Error);
        // Enables the buttons again so the user can retry or cancel. After a success they stay
        // disabled while the dialog closes.
        setSaving(false);
        return;
    }
    done(QVariant(name));
}

}  // namespace korval
