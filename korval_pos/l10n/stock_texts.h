#pragma once
// Stock: the movements ledger, the inventory audit, and the system's own words in a
// movement's reference and notes as the interface shows them.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_STOCK_TEXTS(X) \
    X(stockSearchHint, "Search by reference or notes...", "بحث برقم المرجع أو الملاحظات...") \
    X(stockAllDirections, "All", "الكل") \
    X(stockIn, "In", "وارد") \
    X(stockOut, "Out", "صادر") \
    X(stockAllDates, "All dates", "كل التواريخ") \
    X(stockClearDates, "Clear dates", "مسح التواريخ") \
    X(stockRefresh, "Refresh", "تحديث") \
    X(stockMovementCountFormat, "%1 movements", "%1 حركة") \
    X(stockPageOfFormat, "Page %1 of %2", "صفحة %1 من %2") \
    X(stockTypeColumn, "Type", "النوع") \
    X(stockItemColumn, "Item", "الصنف") \
    X(stockQuantityColumn, "Quantity", "الكمية") \
    X(stockReferenceColumn, "Reference", "المرجع") \
    X(stockDateColumn, "Date", "التاريخ") \
    X(stockNoMovements, "No movements", "لا توجد حركات") \
    X(stockNoMovementsHint, "Every sale, purchase or adjustment shows here.", "كل عملية بيع أو شراء أو تسوية تظهر هنا.") \
    X(auditSearchHint, "Search by item name...", "بحث باسم الصنف...") \
    X(auditDriftOnly, "Drift only", "الانحراف فقط") \
    X(auditTotalItems, "Total items", "إجمالي الأصناف") \
    X(auditDriftCount, "Drift ≥ 0.01", "انحراف ≥ ٠٫٠١") \
    X(auditTotalDrift, "Total absolute drift", "إجمالي مطلق الانحراف") \
    X(auditMatched, "Matched", "متطابق") \
    X(auditNoData, "No data", "لا توجد بيانات") \
    X(auditDriftFound, "Drift found", "يوجد انحراف") \
    X(auditExpectedColumn, "Expected", "المتوقع") \
    X(auditComputedColumn, "Computed", "المحسوب") \
    X(auditDriftColumn, "Deviation", "الانحراف") \
    X(auditNoDrift, "No drift", "لا توجد انحرافات") \
    X(auditNoDriftHint, "Every item matches its stock movements.", "كل الأصناف متطابقة مع حركة المخزون.") \
    X(auditNoItemsHint, "No items added yet.", "لم يتم إضافة أصناف بعد.") \
    X(stockRefOpening, "Opening stock", "رصيد افتتاحي") \
    X(stockRefAdjustment, "Stock adjustment", "تسوية مخزون") \
    X(stockRefSaleFormat, "Sale %1", "بيع %1") \
    X(stockRefSaleToFormat, "Sale to %1", "بيع إلى %1") \
    X(stockRefWalkIn, "Walk-in customer", "عميل نقدي") \
    X(stockRefReturnFormat, "Return %1", "مرتجع %1") \
    X(stockRefReturnedByCustomer, "Items returned by customer", "أصناف أرجعها العميل") \
    X(stockRefPurchaseFormat, "Purchase %1", "شراء %1") \
    X(stockRefPurchaseFromFormat, "Purchase from %1", "شراء من %1") \
    X(stockRefPurchaseReturnFormat, "Purchase Return %1", "مرتجع شراء %1")
