#pragma once
// The titles of the modules and their routes: the home tiles, the title bars and the
// route table read them, so no area's texts are pulled in for a title.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

#define KORVAL_MODULE_TEXTS(X) \
    X(sellTitle, "Sell", "بيع") \
    X(buyTitle, "Buy", "شراء") \
    X(bondTitle, "Bond", "سند") \
    X(modulePurchases, "Purchases", "مشتريات") \
    X(moduleJournalEntries, "Journal Entries", "القيود اليومية") \
    X(moduleTables, "Restaurant tables", "الطاولات") \
    X(moduleProducts, "Products", "المنتجات") \
    X(moduleCategories, "Categories", "الفئات") \
    X(moduleUnits, "Units", "الوحدات") \
    X(moduleServices, "Services", "الخدمات") \
    X(moduleAdds, "Adds", "الإضافات") \
    X(moduleStockMovements, "Stock Movements", "حركة المخزون") \
    X(moduleInventoryAudit, "Inventory Audit", "تدقيق المخزون") \
    X(moduleCustomers, "Customers", "العملاء") \
    X(moduleSuppliers, "Suppliers", "الموردين") \
    X(moduleUsers, "Users", "المستخدمين") \
    X(moduleFinance, "Finance", "المالية") \
    X(moduleFixedAssets, "Fixed Assets", "الأصول الثابتة") \
    X(moduleFinanceReports, "Finance Reports", "التقارير المالية") \
    X(moduleSettings, "Settings", "الإعدادات") \
    X(importTitle, "Import Catalogue", "استيراد الكتالوج") \
    X(importPreviewTitle, "Import Preview", "معاينة الاستيراد") \
    X(posDiscoveryTitle, "Find the Primary device", "البحث عن الجهاز الرئيسي") \
    X(posLinkConfirmTitle, "Link to the Primary device", "الربط بالجهاز الرئيسي") \
    X(productsScaleTitle, "Scale Products", "منتجات الميزان")

namespace korval {

class ModuleTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(ModuleTexts)
    KORVAL_MODULE_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
