#pragma once
// A QSaveFile (written beside, then renamed over the target) whose file is owner-only
// from its creation, whatever the process's umask: a new file is never readable by
// group or others, not even empty; a file that exists keeps its owner's rights and
// loses those of group and others. Use commit() of this class.
#include <QSaveFile>

namespace korval {

class OwnerOnlySaveFile : public QSaveFile {
public:
    explicit OwnerOnlySaveFile(const QString& name);
    ~OwnerOnlySaveFile() override;
    OwnerOnlySaveFile(const OwnerOnlySaveFile&) = delete;
    OwnerOnlySaveFile& operator=(const OwnerOnlySaveFile&) = delete;

    bool open(OpenMode mode) override;
    // QSaveFile::commit; a file made by open() is removed again when it fails.
    bool commit();

private:
    void removePlaceholder();

    // open() made the target (empty, owner-only) so that the written file takes its rights.
    bool m_placeholder = false;
    bool m_committed = false;
};

}  // namespace korval
