#pragma once
// The dialog that cuts a square out of a picked picture and writes it as "<new id>.png"
// into the images folder of the application-support folder. It closes with the bare
// file name, which is what records keep; a record's picture is only ever opened from
// that folder, by a bare name.
#include "korval_pos/widgets/shell/modal_host.h"

#include <QImage>
#include <QPixmap>
#include <QRectF>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace korval {

class CropArea;

class ImageCropper : public DialogCard {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 400;
    static constexpr int kMinimumCrop = 100;

    explicit ImageCropper(const QString& sourceFile, QWidget* parent = nullptr);
    void retranslate() override;

    // The crop frame as fractions of the picture (left, top, width, height).
    QRectF frame() const;
    void setFrame(const QRectF& fractions);
    // Crops, writes and closes with the file name; on a failure shows "Error saving
    // data" and stays open.
    void save();
    // The pixels inside the frame at the picture's own resolution.
    QImage cropped() const;

    bool hasPicture() const { return !m_source.isNull(); }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QToolButton* closeButton() const { return m_close; }
    // Where the next save writes; a test may point it elsewhere.
    void setFolderForTest(const QString& folder) { m_folder = folder; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setSaving(bool saving);

    QImage m_source;
    QString m_folder;
    bool m_saving = false;
    bool m_faded = false;
    QLabel* m_title;
    QToolButton* m_close;
    CropArea* m_area;
    QLabel* m_hint;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

}  // namespace korval
