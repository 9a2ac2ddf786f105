/*
 * Turns a stored picture name into a drawn picture: pictureFile finds the file, loadPicture reads
 * and scales it, and drawPicture paints it centred in a rectangle. A failure on the way comes back
 * as an empty path or a null pixmap, which drawPicture answers with the placeholder. Scaled
 * results are shared through Qt's application-wide pixmap cache.
 */
#include "korval_pos/widgets/item_picture.h"

#include "korval_shared/utils/app_paths.h"
#include "korval_shared/utils/folder_file.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

namespace korval {

QString imagesDir() { return appSupportPath(QStringLiteral("images")); }

QString pictureFile(const std::optional<QString>& name) { return name ? fileDirectlyIn(imagesDir(), *name) : QString(); }

QPixmap loadPicture(const std::optional<QString>& name, QSize size, bool crop)
{
    const QString file = pictureFile(name);
    if (file.isEmpty() || size.isEmpty()) return {};
    // Size and crop are part of the key because the cached pixmap is the scaled one.
    const QString key = QStringLiteral("item-picture:%1:%2x%3:%4")
                            .arg(file)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(crop ? 1 : 0);
    QPixmap out;
    if (QPixmapCache::find(key, &out)) return out;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    // For a size of 100x100, a 400x200 image becomes 200x100 when cropping, of which the 100
    // columns from x 50 are kept, and 100x50 when fitting.
    const QImage scaled =
        image.scaled(size, crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (crop) {
        const QRect middle((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                           size.height());
        out = QPixmap::fromImage(scaled.copy(middle));
    } else {
        out = QPixmap::fromImage(scaled);
    }
    QPixmapCache::insert(key, out);
    return out;
}

void drawPicture(QPainter& painter, const QRect& rect, const std::optional<QString>& name, bool crop,
                 const QString& placeholder, const QColor& placeholderColour)
{
    const QPixmap picture = loadPicture(name, rect.size(), crop);
    if (!picture.isNull()) {
        const QRect target(QPoint(0, 0), picture.size());
        painter.drawPixmap(target.translated(rect.center() - target.center()), picture);
        return;
    }
    painter.save();
    QFont f = painter.font();
    // A height of 40 gives 24 pixels; low rectangles still get 12.
    f.setPixelSize(qMax(12, rect.height() * 3 / 5));
    painter.setFont(f);
    painter.setPen(placeholderColour);
    painter.drawText(rect, Qt::AlignCenter, placeholder);
    painter.restore();
}

}  // namespace korval
