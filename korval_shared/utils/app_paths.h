#pragma once
#include <QFileDevice>
#include <QString>

namespace korval {

// The application-support folder ("tolva.db", "store.tw", logs, printed PDFs).
// Created on first use, owner-only (0700). The first time a process resolves it, what
// the folder already holds is restricted to the owner too (files 0600, folders 0700):
// it is the shop's data, settings and logs.
// Its place follows the organisation and application names.
QString appSupportDir();
QString appSupportPath(const QString& fileName);

inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates the file empty and owner-only when it does not exist; restricts an existing one
// to its owner. False when neither could be done.
bool makeOwnerOnlyFile(const QString& path);

}  // namespace korval
