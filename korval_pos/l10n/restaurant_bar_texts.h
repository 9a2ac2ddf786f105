#pragma once
// The restaurant bar of the sell screen: order types and the bound table. The select
// button reads Arabic in both languages, as the shop's table names do.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_RESTAURANT_BAR_TEXTS(X) \
    X(orderTypeDineIn, "Dine-in", "تناول داخلي") \
    X(orderTypeParcel, "Parcel", "سفري") \
    X(orderTypeDelivery, "Delivery", "توصيل") \
    X(barTable, "Table", "الطاولة") \
    X(barSelectTable, "Select table", "اختر طاولة") \
    X(barPickFromList, "اختر من القائمة", "اختر من القائمة") \
    X(barUnbindTable, "Remove the table", "إزالة الطاولة") \
    X(barBindFailed, "The tab could not take this table's order", "تعذر نقل طلب هذه الطاولة إلى السلة")
