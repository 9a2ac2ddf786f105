#include "korval_pos/services/helpers/catalogue/stock_alert_helper.h"

#include "korval_shared/l10n/active_language.h"
#include "korval_shared/utils/extensions.h"
#include "korval_shared/utils/log.h"
#include "korval_shared/utils/value_readers.h"

#include <stdexcept>

namespace korval {

namespace {

const QString kLowStockColumns = QStringLiteral(
    "SELECT id, name, nameEn, qty, lowStockThreshold FROM items "
    "WHERE qtyReminderEnabled = 1 AND lowStockThreshold > 0 AND qty <= lowStockThreshold");

}  // namespace

StockAlertHelper::StockAlertHelper(SqliteDatabase& database, DatabaseListener* listener, AlertStack& alerts)
    : DataAccessHelper(database, listener), m_alerts(alerts)
{
}

std::vector<Json> StockAlertHelper::getLowStockItems() const
{
    return catchingRead(QStringLiteral("Error getting low stock items: "),
                        [this] { return database().query(kLowStockColumns + QStringLiteral(" ORDER BY qty ASC")); });
}

std::optional<Json> StockAlertHelper::findLowStockItem(const QString& itemId) const
{
    return database().queryOne(kLowStockColumns + QStringLiteral(" AND id = ?"), {jText(itemId)});
}

MessageData StockAlertHelper::lowStockAlert(const QString& name, double quantity, long long threshold)
{
    const QString qty = fixedDecimals(quantity, 2);
    const QString limit = QString::number(threshold);
    if (ActiveLanguage::isEnglish())
        return {QStringLiteral("Low Stock Alert"), QStringLiteral("Low stock alert for ") + name +
                                                       QStringLiteral(".\nCurrent quantity: ") + qty +
                                                       QStringLiteral("\nThreshold: ") + limit};
    return {QStringLiteral("تنبيه انخفاض المخزون"), QStringLiteral("تنبيه انخفاض المخزون لـ ") + name +
                                                        QStringLiteral(".\nالكمية الحالية: ") + qty +
                                                        QStringLiteral("\nحد التنبيه: ") + limit};
}

void StockAlertHelper::checkItemStockLevel(const QString& itemId) const
{
    try {
        const auto row = selectById(QStringLiteral("items"), itemId);
        if (!row) return;
        const Json& reminder = Read::at(*row, "qtyReminderEnabled");
        const bool reminderOn = reminder.is_number() && reminder.get<double>() == 1;
        const Json& threshold = Read::at(*row, "lowStockThreshold");
        if (!threshold.is_number_integer()) throw std::runtime_error("lowStockThreshold is not an integer");
        const std::optional<double> quantity = Read::parseReal(Read::textForm(Read::at(*row, "qty")));
        if (!quantity) throw std::runtime_error("qty is not a number");
        const long long limit = threshold.get<long long>();
        if (!reminderOn || limit <= 0 || !(*quantity <= static_cast<double>(limit))) return;

        // The language of the card comes from the screen; before one exists there is
        // nothing to show it on.
        if (!ActiveLanguage::hasView()) throw std::runtime_error("no screen to show the alert on yet");
        const QString name = Read::lenientText(*row, "name");
        m_alerts.showAlert(lowStockAlert(name, *quantity, limit), false);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Error checking stock level for item ") + itemId + QStringLiteral(": ") +
                QString::fromUtf8(e.what()));
    } catch (...) {
        logLine(QStringLiteral("Error checking stock level for item ") + itemId + QStringLiteral(": unknown error"));
    }
}

}  // namespace korval
