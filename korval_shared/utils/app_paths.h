#pragma once
#include <QString>

namespace korval {

// The application-support folder ("tolva.db", "store.tw", logs, printed PDFs).
// Created on first use. Its place follows the organisation and application names.
QString appSupportDir();
QString appSupportPath(const QString& fileName);

}  // namespace korval
