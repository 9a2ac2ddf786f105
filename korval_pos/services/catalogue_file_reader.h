#pragma once
// Reading and checking a catalogue file, without the database: what a worker thread runs
// before anything is written. The columns of the local tables are read first (on the
// database's thread) and handed in.
#include "korval_pos/services/catalogue_file_fault.h"
#include "korval_shared/models/import_result.h"
#include "korval_shared/utils/json.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <vector>

namespace korval {

struct CatalogueColumn {
    enum class Kind { Text, Integer, Real, Any };
    QString name;
    Kind kind = Kind::Any;
    bool notNull = false;
};

// The local columns of the four tables, as PRAGMA table_info lists them.
struct CatalogueColumns {
    std::vector<CatalogueColumn> units, categories, items, itemUnits;
};

// What passed the checks. Items carry their accepted sale units in "units".
struct CheckedCatalogue {
    std::vector<Json> units, categories, items, itemUnits;
    QStringList errors;  // one per row left out, with its reason, for the log
    std::vector<ImportProblem> problems;  // the same rows, for the result screen
    // The file ids of the items a separate sale unit that passed names.
    QSet<QString> itemsWithSeparateUnits;

    void leaveOut(ImportProblem::Record record, const QString& name, Refusal reason, const QString& logLine,
                  const QString& nameEn = {})
    {
        errors << logLine;
        problems.push_back({record, name, std::move(reason), nameEn});
    }
};

class CatalogueFaultError : public std::exception {
public:
    explicit CatalogueFaultError(CatalogueFault fault) : m_fault(std::move(fault)), m_what(m_fault.message().toStdString()) {}
    const CatalogueFault& fault() const { return m_fault; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    CatalogueFault m_fault;
    std::string m_what;
};

class CatalogueFileReader {
public:
    // The file's document once its size, encoding, JSON (nesting at most `maxDepth`, no
    // member named twice in an object), checksum and the presence of "metadata" and
    // "tables" are right. Throws CatalogueFaultError.
    static Json readDocument(const QString& path, qint64 maxBytes, int maxDepth);
    // The tables' shape (arrays of objects; ids strings, unique per table) or throws
    // CatalogueFaultError InvalidStructure; then each row against its table's columns,
    // value kinds and the rules of the forms: names (NameMissing, NameTooLong), prices
    // (AmountOutOfRange), factors (FactorOutOfRange), a scale unit's PLU code
    // (PluCodeOutOfRange) and scale unit (ScaleUnitInvalid); an item none of whose sale
    // units passes (nor any separate one) is ItemWithoutSaleUnit, and one whose base unit
    // (its "unit") fails leaves with that unit's reason. A row that fails is left out with
    // its reason. Consumes the document's tables.
    static CheckedCatalogue check(Json& document, const CatalogueColumns& columns);
};

}  // namespace korval
