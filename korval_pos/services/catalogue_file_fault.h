#pragma once
// Why a catalogue file could not be read, checked or imported. The screens word it
// (l10n/exchange_texts.h); message() is the English text for the log and for
// ImportResult::errorMessage.
#include <QString>

namespace korval {

struct CatalogueFault {
    enum class Kind {
        FileMissing,       // no file at the path
        FileTooLarge,      // above the limit; refused unread
        FileUnreadable,    // detail: the file system's text
        NotUtf8,           // detail: the path
        NotJson,           // also: nested deeper than the limit, not an object at the top
        MissingChecksum,
        ChecksumMismatch,
        InvalidStructure,  // detail: what is wrong where
        InvalidMetadata,   // detail: the member
        NoFileGiven,       // nothing pending to import
        WriteFailed,       // the transaction as a whole; detail: the database's text
    };
    Kind kind;
    QString detail{};

    QString message() const;
    bool operator==(const CatalogueFault&) const = default;
};

}  // namespace korval
