#pragma once
// The picture box of the catalogue forms (item, category, service, add-on): the picked
// picture cropped to fill, or an add-photo mark over "Add Image". A tap asks for one
// "jpg", "png" or "jpeg" file and opens the ImageCropper on it, over the window's
// dialogs; the cropped file's bare name becomes the picture. A cancelled choice or
// crop keeps the picture as it was. The picture is shown only through the one picture
// rule (item_picture.h), so a name that is not bare shows the mark.
#include <QPushButton>

#include <functional>
#include <optional>

namespace korval {

class PictureTile : public QPushButton {
    Q_OBJECT
public:
    // Gives the chosen file, or empty when the choice was cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    PictureTile(int side, QWidget* parent = nullptr);

    // The picture as the record keeps it: a bare file name, or none.
    const std::optional<QString>& picture() const { return m_picture; }
    void setPicture(const std::optional<QString>& name);
    // Whether a picture is drawn (the name opened as a file of the images folder).
    bool showsPicture() const { return !icon().isNull(); }
    // The label in the active language.
    void retranslate();

    // Replaces the platform's file dialog; empty restores it.
    static void setFileChooser(FileChooser chooser);

signals:
    void pictureChanged();

private:
    void pick();

    int m_side;
    std::optional<QString> m_picture;
};

}  // namespace korval
