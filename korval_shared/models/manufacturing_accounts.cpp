/*
 * Supplies the fixed list of manufacturing accounts, built once on first use and shared by every
 * caller.
 */
#include "korval_shared/models/manufacturing_accounts.h"

namespace korval {

const std::vector<Account>& manufacturingAccountRecords()
{
    auto record = [](const char* no, const char* name, const char* subType, const char* parentNo) {
        Account a;
        a.accountNo = QString::fromLatin1(no);
        // The names are Arabic, which Latin-1 cannot hold, so they are decoded as UTF-8; the other
        // texts are plain ASCII.
        a.name = QString::fromUtf8(name);
        a.type = QStringLiteral("debtor");
        a.subType = QString::fromLatin1(subType);
        a.parentNo = QString::fromLatin1(parentNo);
        return a;
    };
    // Being static, the list outlives every caller's reference.
    static const std::vector<Account> records{
        record("1241", "إنتاج تحت التشغيل", "budget", "124"),
        record("1242", "إنتاج تام", "budget", "124"),
        record("547", "تكلفة عمالة التصنيع", "trading", "54"),
        record("548", "أعباء تصنيع غير مباشرة", "trading", "54"),
    };
    return records;
}

}  // namespace korval
