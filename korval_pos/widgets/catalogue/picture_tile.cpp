/*
 * Shows a picture on a square button and lets the user replace it. A click asks for a file, opens
 * the cropper on it in the window's dialog host, and passes the name the cropper returns to
 * setPicture, which redraws through retranslate and then signals the change. The file chooser is
 * shared by all tiles; while none is set, Qt's file dialog asks.
 */
#include "korval_pos/widgets/catalogue/picture_tile.h"

#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/widgets/catalogue/image_cropper.h"
#include "korval_pos/widgets/item_picture.h"
#include "korval_pos/widgets/shell/modal_host.h"
#include "korval_pos/widgets/theme.h"

#include <QFileDialog>
#include <QPointer>

namespace korval {

namespace {

// Pixels left free on each side of the icon: a tile of side 100 gets a 94 pixel icon.
constexpr int kFrame = 3;

PictureTile::FileChooser& chooser()
{
    static PictureTile::FileChooser chosen;
    return chosen;
}

QString chooseFile(QWidget* parent)
{
    if (chooser()) return chooser()(parent);
    return QFileDialog::getOpenFileName(parent, CatalogueTexts::of().addImage(), QString(),
                                        QStringLiteral("Images (*.jpg *.jpeg *.png)"));
}

}  // namespace

PictureTile::PictureTile(int side, QWidget* parent) : QPushButton(parent), m_side(side)
{
    setObjectName(QStringLiteral("pictureTile"));
    setFixedSize(side, side);
    setIconSize(QSize(side - 2 * kFrame, side - 2 * kFrame));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: #F1F5F4; border: 1px dashed %1; border-radius: 12px;"
                                 " color: %1; font-weight: 600; padding: 0; min-height: %2px; max-height: %2px;"
                                 " min-width: %2px; max-width: %2px; }")
                      .arg(theme::css(theme::kPrimary))
                      .arg(side));
    connect(this, &QPushButton::clicked, this, [this] { pick(); });
    retranslate();
}

void PictureTile::setFileChooser(FileChooser chosen) { chooser() = std::move(chosen); }

void PictureTile::setPicture(const std::optional<QString>& name)
{
    m_picture = name;
    retranslate();
    emit pictureChanged();
}

// Redraws the picture too, since icon and text exclude each other: a null pixmap brings back the
// prompt in the current language.
void PictureTile::retranslate()
{
    setToolTip(CatalogueTexts::of().addImage());
    if (const QPixmap tile = loadPicture(m_picture, iconSize(), true); !tile.isNull()) {
        setIcon(QIcon(tile));
        setText(QString());
    } else {
        setIcon(QIcon());
        setText(QStringLiteral("🖼\n") + CatalogueTexts::of().addImage());
    }
}

void PictureTile::pick()
{
    const QString file = chooseFile(window());
    // A cancelled file dialog gives an empty name, and the picture stays as it was.
    if (file.isEmpty()) return;
    // The window's dialog host: the cropper opens over the form.
    auto* host = window()->findChild<ModalHost*>();
    if (!host) return;
    // The callback runs later, when the tile may already be destroyed; the QPointer is null by
    // then.
    QPointer<PictureTile> self(this);
    host->open(new ImageCropper(file), [self](const QVariant& result) {
        if (self && result.typeId() == QMetaType::QString) self->setPicture(result.toString());
    });
}

}  // namespace korval
