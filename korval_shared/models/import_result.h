#pragma once
// The outcome of one catalogue import, handed from the importer to its screen.
#include <QString>
#include <QStringList>

#include <optional>

namespace korval {

struct ImportResult {
    bool succeeded = false;
    int categoriesImported = 0;
    int itemsImported = 0;
    int itemUnitsImported = 0;
    int unitsImported = 0;
    int duplicatesSkipped = 0;
    int replaced = 0;  // existing rows the import updated in place
    QStringList errors{};  // one per record whose write failed
    std::optional<QString> errorMessage{};  // what stopped the import

    struct Counts {
        int categoriesImported = 0;
        int itemsImported = 0;
        int itemUnitsImported = 0;
        int unitsImported = 0;
        int duplicatesSkipped = 0;
        int replaced = 0;
        QStringList errors;
    };

    // ImportResult::success({.itemsImported = 3, .errors = {...}})
    static ImportResult success(Counts counts);
    static ImportResult failure(const QString& message);
};

}  // namespace korval
