#pragma once
#include <QFileDevice>
#include <QString>

namespace korval {

// The application-support folder ("tolva.db", "store.tw", logs, printed PDFs).
// Created on first use, owner-only (0700). The first time a process resolves it, what
// the folder already holds loses every right of group and others (the owner's own
// rights stay: a file its owner made read-only stays read-only): it is the shop's
// data, settings and logs.
// Its place follows the organisation and application names.
QString appSupportDir();
// Sets those names (on QCoreApplication, with or without an instance): the application
// and its updater find the same folder.
void applyAppSupportNames();
QString appSupportPath(const QString& fileName);

inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The rights without those of group and others; the owner's are kept as they are.
QFileDevice::Permissions ownerRightsOnly(QFileDevice::Permissions permissions);
// Takes group and other rights from an existing file or folder. False when they could
// not be taken (a file system without owner rights, another owner).
bool restrictToOwner(const QString& path);

// Creates the file empty and owner-only when it does not exist; takes group and other
// rights from an existing one. False when neither could be done.
bool makeOwnerOnlyFile(const QString& path);
// Creates the folder, and every missing folder above it, owner-only (0700 from the
// start, whatever the process's umask); a folder that exists is left as it is. False
// when it could not be made.
bool makeOwnerOnlyFolder(const QString& path);

}  // namespace korval
