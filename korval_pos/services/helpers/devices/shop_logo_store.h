#pragma once
// The shop's logo file. It lives in the application-support folder as "logo.png" and
// the shop record keeps its bare name; a full path into that folder, as earlier records
// hold, is read as the same file. Any other name opens and deletes nothing.
//
// A new logo is decoded and written under a temporary name first (stage), and moved into
// place only once the record naming it is stored (install): a failed save leaves the
// old record and the old file as they were.
#include "korval_pos/services/outcome.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace korval {

class ShopLogoStore {
public:
    static const QString kFileName;  // "logo.png"

    explicit ShopLogoStore(QString folder);

    const QString& folder() const { return m_folder; }
    // The file a record's logo names, when it lies directly in the folder; else empty.
    QString fileOf(const std::optional<QString>& stored) const;
    // That file's bytes; none without such a file, or when it cannot be read (logged).
    std::optional<QByteArray> read(const std::optional<QString>& stored) const;

    // Decodes the picture and writes it as PNG under a temporary name in the folder;
    // returns that file. PictureUnreadable for bytes no image reader takes; SaveFailed
    // (with the reason) when it cannot be written.
    Outcome<QString> stage(const QByteArray& picture) const;
    // Moves the staged file over "logo.png", then removes the file the previous record
    // named when it was another file of the folder. False (logged) when the move failed;
    // the staged file is then removed and the old logo stays.
    bool install(const QString& staged, const std::optional<QString>& previous) const;
    void discard(const QString& staged) const;

private:
    QString m_folder;
};

}  // namespace korval
