#pragma once
// What the shop's label scales and their PC software read: the TMS file (also what is
// pushed to the scales as "PLU.TXT"), the TXP set, the scale barcode of a PLU code and
// the PLU list. The byte builders do no input or output; the exports write each file
// whole (a temporary beside it, then renamed) and throw std::runtime_error naming the
// path when they cannot.
//
// PLU codes are numbers 1 to 9999 in at most five digits, so that a label's five digits
// carry either the PLU or the item code (PLU + 10000) without ambiguity. A unit whose
// code breaks that, whose code another unit of the list shares, or whose price is not
// a finite amount from 0 to kMaxPrice is left out of every file and of the list; the
// exports say how many.
#include "korval_shared/models/scale_unit_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace korval {

class ScaleExport {
public:
    static constexpr int kMinPluNumber = 1;
    static constexpr int kMaxPluNumber = 9999;
    static constexpr int kPluDigits = 5;
    static constexpr int kItemCodeOffset = 10000;
    static constexpr double kMaxPrice = 1e12;
    static constexpr int kPluListRowsPerPage = 30;

    // The number of a code that keeps the rules (surrounding blanks ignored), else none.
    static std::optional<int> pluNumber(const QString& pluCode);
    // The five digits a code is stored as: 42 gives "00042".
    static QString pluCodeText(int pluNumber);

    struct Selection {
        std::vector<ScaleUnitRecord> records;  // the ones the files carry, in list order
        int leftOut = 0;
    };
    static Selection exportable(const std::vector<ScaleUnitRecord>& records);

    // The TMS file of the exportable records.
    static QByteArray buildTMSBytes(const std::vector<ScaleUnitRecord>& records, const QString& shopName);
    // "products.TXP" of the exportable records.
    static QByteArray buildPrimaryTXPBytes(const std::vector<ScaleUnitRecord>& records);

    struct NamedFile {
        QString name;
        QByteArray bytes;
    };
    // The six files of the TXP set in their order (TXP, REB, INFO, MSG, RSC, RSN), the
    // last stamped with `now`.
    static std::vector<NamedFile> buildTXPSet(const std::vector<ScaleUnitRecord>& records, const QDateTime& now);

    struct Written {
        QStringList files;  // in the order written
        int leftOut = 0;
    };
    // "<folder>/JHSCALE/A_xxx.TMS"; JHSCALE is made when missing, the folder must exist.
    static Written exportTMS(const std::vector<ScaleUnitRecord>& records, const QString& folder, const QString& shopName);
    // "<folder>/products.<extension>", one after the other; stops at the first failure,
    // leaving the ones before it written.
    static Written exportTXP(const std::vector<ScaleUnitRecord>& records, const QString& folder);

    // The fields of the price in the two files: thousands with halves away from zero,
    // "1,0" below one ("13,0" for 12500); tenths with halves away from zero, at least two
    // digits ("123" for 12.34, "00" for 0).
    static QString tmsPrice(double price);
    static QString txpPrice(double price);

    // "20", the PLU in five digits, weight "00000", the EAN-13 check digit; none for a
    // code that breaks the rules (callers show "—").
    static std::optional<QString> buildScaleBarcode(const QString& pluCode);
    // The label a scale prints for this code and weight: what the till reads back.
    // None for a code that breaks the rules or a weight outside 0 to 99999 grams.
    static std::optional<QString> buildScaleLabel(const QString& pluCode, int grams);

    // The PLU list of the exportable records, A4, 30 rows a page, written to
    // "<temporary folder>/scale_plu_list.pdf" (replaced). Set in `font`. Drawn by the
    // documents library: a caller of these three links korval_documents.
    static Written exportToPdf(const std::vector<ScaleUnitRecord>& records, const QByteArray& font);
    // Opens a written file in the desktop's default viewer; false when none starts.
    static bool openInViewer(const QString& path);
    // Tests put a fake in the desktop's place; an empty one brings the desktop back.
    using Viewer = std::function<bool(const QString& path)>;
    static void setViewer(Viewer viewer);
};

}  // namespace korval
