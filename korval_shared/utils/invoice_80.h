#pragma once
// The 80 mm roll documents: the sale receipt and the kitchen ticket, with the parts that
// every roll layout shares (bilingual labels, information rows, money rows, rules and the
// page block). Layouts take everything they print as arguments; they never read the
// database, the settings or the app state. Failures (an unusable font, an unwritable
// folder) are thrown to the caller.
#include "korval_shared/models/device.h"
#include "korval_shared/models/sell.h"
#include "korval_shared/models/sell_item.h"
#include "korval_shared/utils/pdf_kit/pdf_kit.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace korval {

// One heading of a kitchen ticket with the lines under it.
struct KitchenGroup {
    QString heading;
    std::vector<SellItem> lines;
};

class Invoice80 {
public:
    static constexpr double kRollWidth = 80 * pdf::kPointsPerMm;  // W
    static constexpr double kMargin = 5 * pdf::kPointsPerMm;

    // The sale receipt, written to "invoice.pdf" in the application-support folder
    // (replacing it); returns the path. `currency` only switches the "ج.س" sign on.
    static QString createSell(const QString& currency, const Device& shop, const QByteArray& font,
                              const std::optional<QByteArray>& logo, const Sell& sale,
                              std::optional<int> orderNo = std::nullopt);
    static pdf::Document sellDocument(const QString& currency, const Device& shop, const QByteArray& font,
                                      const std::optional<QByteArray>& logo, const Sell& sale,
                                      std::optional<int> orderNo = std::nullopt);

    // The kitchen ticket, written to a new "<record id>.pdf" in the temporary folder;
    // returns the path. The caller removes the file once it is printed.
    static QString createKitchenOrder(const std::optional<QString>& customerName, const Device& shop,
                                      const QByteArray& font, const std::vector<KitchenGroup>& groups,
                                      std::optional<int> orderNo);

    // The two label maps; a key a map lacks yields the key itself.
    static QString arabicText(const QString& key);
    static QString englishText(const QString& key);
    // The label key of a sale's payment type ("cash" for anything unknown).
    static QString saleTypeKey(const QString& type);

    // 3 -> "3", 2.5 -> "2.5", 2.05 -> "2.05" (receipts).
    static QString quantityText(double qty);
    // 3 -> "3.0", 2.5 -> "2.5" (kitchen tickets, purchase orders, price previews).
    static QString plainQuantityText(double qty);
    // "yyyy/MM/dd hh:mm AM" with Western digits.
    static QString dateTimeText(const DateTime& at);

    // ---- Parts shared by the roll layouts ----
    // English label at the left, the value in the middle (right to left; an amount left
    // to right so that its sign leads), the Arabic label at the right. A currency text,
    // even an empty one, puts "ج.س" before the value.
    static pdf::W dualTextSideBySide(const QString& key, const QString& value, double size,
                                     const std::optional<QString>& currency = std::nullopt, bool amount = false);
    // A centred title: the English text, then the Arabic one a point smaller.
    static pdf::W dualTextRow(const QString& key, const QColor& color, double size);
    // A table heading cell: the key's two texts, boxed.
    static pdf::W headingCell(const QString& key);
    // A full-width information row with 1 pt above it.
    static pdf::W infoRow(const QString& key, const QString& value);
    // Totals rows with dotted frames: a labelled amount, and one with literal labels
    // ("ج.س" only when the currency text is not empty).
    static pdf::TableRow valPriceDualRow(const QString& key, const QString& currency, double amount);
    static pdf::TableRow valPriceLiteralRow(const QString& arabic, const QString& english, const QString& currency,
                                            double amount);
    static pdf::W rule(double thickness, double band, double length, const QColor& color = QColor(0x8c, 0x8c, 0x8c));
    // The centred, white page column of every roll layout.
    static pdf::W pageBlock(std::vector<pdf::W> children);
    static pdf::Page rollPage(pdf::W block);
};

}  // namespace korval
