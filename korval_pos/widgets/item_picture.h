#pragma once
// Pictures named by item and category rows. A row names a bare file in the images folder
// of the application-support folder; anything else (a path, "..", a link leading out of
// the folder, a missing file) is never opened and shows the placeholder icon instead.
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;
class QRect;

namespace korval {

// "<application-support>/images".
QString imagesDir();
// The file the name stands for inside the images folder, or empty when the name is not
// a bare file name there.
QString pictureFile(const std::optional<QString>& name);
// The picture scaled to cover (crop) or fit inside the size; null without a usable file.
// Pictures are cached by file and size.
QPixmap loadPicture(const std::optional<QString>& name, QSize size, bool crop);
// Draws the picture into the rectangle, or the placeholder glyph in the given colour.
void drawPicture(QPainter& painter, const QRect& rect, const std::optional<QString>& name, bool crop,
                 const QString& placeholder, const QColor& placeholderColour);

}  // namespace korval
