/*
 * Builds a fault's English line from its kind, adding detail only for kinds that carry one.
 */
#include "korval_pos/services/catalogue_file_fault.h"

namespace korval {

QString CatalogueFault::message() const
{
    const auto exception = [](const QString& text) { return QStringLiteral("Exception: ") + text; };
    switch (kind) {
    case Kind::FileMissing: return exception(QStringLiteral("File does not exist"));
    // The limit is fixed text here, while readDocument takes its own as maxBytes; change both
    // together.
    case Kind::FileTooLarge: return exception(QStringLiteral("File too large (limit 64 MiB)"));
    case Kind::FileUnreadable: return QStringLiteral("FileSystemException: ") + detail;
    case Kind::NotUtf8:
        return QStringLiteral("FileSystemException: Failed to decode data using encoding 'utf-8', path = '") + detail +
               QLatin1Char('\'');
    case Kind::NotJson: return exception(QStringLiteral("Invalid file format: not a valid JSON file"));
    case Kind::MissingChecksum: return exception(QStringLiteral("Invalid file: missing checksum"));
    case Kind::ChecksumMismatch: return exception(QStringLiteral("File corrupted: checksum mismatch"));
    case Kind::InvalidStructure:
    case Kind::InvalidMetadata:
        // Without detail the brackets go too; the detail "a member is named twice" gives
        // "Exception: Invalid file structure (a member is named twice)".
        return exception(QStringLiteral("Invalid file structure")) +
               (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'));
    case Kind::NoFileGiven: return exception(QStringLiteral("No import file specified"));
    case Kind::WriteFailed: return exception(detail);
    }
    // Reached only by a value outside the enum; having no default label lets compilers warn about
    // an unhandled kind.
    return {};
}

}  // namespace korval
