#pragma once
// What opening the shop's file does first that takes long on a file from an older
// version (seconds at a million sales), on a connection of its own so that it can run
// off the UI thread while a window shows it: the schema brought up to date (kept counts,
// list marks, search indexes), then the ledger's checkpoints. Each piece commits on its
// own, so a start stopped midway leaves a file the next start finishes; the opening
// afterwards (DatabaseService) finds nothing left to do. A missing, newer or read-only
// file is left to the opening, which says what is wrong; errors are logged, not thrown.
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace korval {

enum class PrepareStep { Schema, Checkpoints };

// `step` is told (on the calling thread) before each step, `pieces` how many of the
// current step's pieces are done after each.
void prepareShopFile(const QString& path, const std::function<void(PrepareStep)>& step,
                     const std::function<void(int done, int of)>& pieces = {});
// The file the application opens: "tolva.db" in the application-support folder.
QString shopFilePath();
// Why an existing shop file cannot be written (the system's words), or none; a missing
// file is none.
std::optional<QString> whyShopFileUnwritable(const QString& path);

// The shop file exists but this process cannot write it (its rights, an immutable flag,
// a read-only disk): it is not opened, as every sale would fail on it.
class ShopFileUnwritable : public std::runtime_error {
public:
    ShopFileUnwritable(const QString& path, const QString& reason);
};

}  // namespace korval
