#pragma once
// The outcome of one catalogue import, handed from the importer to its screen.
#include "korval_shared/utils/outcome.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace korval {

// A row of the file left out: which record (its kind and name as the file gives them)
// and why, as a refusal the screen words in its own language.
struct ImportProblem {
    enum class Record { Unit, Category, Item, SaleUnit };
    Record record = Record::Item;
    QString name;
    Refusal reason;
    QString nameEn{};  // the row's English name, when it has one

    bool operator==(const ImportProblem&) const = default;
};

struct ImportResult {
    bool succeeded = false;
    int categoriesImported = 0;
    int itemsImported = 0;
    int itemUnitsImported = 0;
    int unitsImported = 0;
    int duplicatesSkipped = 0;
    int replaced = 0;  // existing rows the import updated in place
    QStringList errors{};  // one per record left out, in English, for the log
    std::vector<ImportProblem> problems{};  // the same records, in the same order
    std::optional<QString> errorMessage{};  // what stopped the import

    struct Counts {
        int categoriesImported = 0;
        int itemsImported = 0;
        int itemUnitsImported = 0;
        int unitsImported = 0;
        int duplicatesSkipped = 0;
        int replaced = 0;
        QStringList errors;
        std::vector<ImportProblem> problems;
    };

    // ImportResult::success({.itemsImported = 3, .errors = {...}})
    static ImportResult success(Counts counts);
    static ImportResult failure(const QString& message);
};

}  // namespace korval
