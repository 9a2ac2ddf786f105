#pragma once
// The restaurant tables (their screen, form and picker) and the selling settings pages:
// invoice options, fees and the global discount.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_TABLES_TEXTS(X) \
    X(selectTable, "Select table", "اختر طاولة") \
    X(totalTablesFormat, "%1 Total tables", "%1 إجمالي الطاولات") \
    X(availableTablesFormat, "%1 Available", "%1 متاح") \
    X(occupiedTablesFormat, "%1 Occupied", "%1 مشغولة") \
    X(tablesFilterAll, "All", "الكل") \
    X(tableAvailable, "Available", "متاح") \
    X(tableOccupied, "Occupied", "مشغولة") \
    X(noTables, "No tables", "لا توجد طاولات") \
    X(tablesNoResults, "No Search Results", "لا توجد نتائج بحث") \
    X(tableItems, "Items", "المنتجات") \
    X(tablesReadFailed, "The tables could not be read", "تعذرت قراءة الطاولات") \
    X(closeDialogTooltip, "Close", "إغلاق") \
    X(addTable, "Add table", "إضافة طاولة") \
    X(noTablesYet, "No tables yet — add one to get started.", "لا توجد طاولات بعد — أضف طاولة للبدء.") \
    X(tableNameLabel, "Table name", "اسم الطاولة") \
    X(fastSellMode, "Fast Sell Mode", "وضع البيع السريع") \
    X(fastSellHint, "Enable one-click checkout", "تفعيل الدفع بنقرة واحدة") \
    X(orderNoSettings, "Order Number Settings", "إعدادات رقم الطلب") \
    X(enableOrderNo, "Enable Order Number", "تفعيل رقم الطلب") \
    X(orderNoCounter, "Order Number Counter", "عداد رقم الطلب") \
    X(addFee, "Add fee", "إضافة رسم") \
    X(editFee, "Edit fee", "تعديل الرسم") \
    X(feesDescription, "Configurable per-invoice fees of this device. The shop's other devices keep their own.", \
      "رسوم قابلة للتهيئة على مستوى الفاتورة لهذا الجهاز. تحتفظ أجهزة المتجر الأخرى برسومها الخاصة.") \
    X(noFees, "No fees configured yet.", "لا توجد رسوم مهيأة بعد.") \
    X(feeOff, "Off", "موقوف") \
    X(feeAutoApply, "Apply to every invoice", "تطبيق على كل فاتورة") \
    X(feeDiscount, "Discount", "تخفيض") \
    X(feeSalesNet, "Sales (net)", "المبيعات (صافي)") \
    X(feeSalesGross, "Sales (gross)", "المبيعات (شامل الضريبة)") \
    X(feeTaxable, "Taxable", "خاضع للضريبة") \
    X(feeCalculation, "Calculation", "طريقة الحساب") \
    X(feeFixedAmount, "Fixed amount", "مبلغ ثابت") \
    X(feePercentOfNet, "% of net subtotal", "% من المجموع قبل الضريبة") \
    X(feePercentOfGross, "% of gross subtotal", "% من المجموع شامل الضريبة") \
    X(feePercentLabel, "Percent (%)", "النسبة (%)") \
    X(feeAmountLabel, "Amount", "المبلغ") \
    X(feeAccount, "Account", "الحساب") \
    X(feeRefundable, "Refundable", "قابل للاسترداد") \
    X(feeActsAsDiscount, "Acts as discount", "يعمل كخصم") \
    X(feeActive, "Active", "نشط") \
    X(feeNotANumberFormat, "%1: enter a number", "%1: أدخل رقماً") \
    X(feePercentRangeFormat, "%1 must be between 0 and 100", "%1 يجب أن تكون بين 0 و 100") \
    X(feeAmountNegativeFormat, "%1 must be 0 or more", "%1 يجب أن يكون 0 أو أكثر") \
    X(feeAccountRequired, "Account is required", "الحساب مطلوب") \
    X(globalDiscountDefault, "Default percentage", "النسبة الافتراضية") \
    X(globalDiscountHint, "Applied to every new invoice automatically. Zero = off.", \
      "تطبق على كل فاتورة جديدة بشكل تلقائي. صفر = معطل.") \
    X(percentSign, "%", "٪") \
    X(globalDiscountCategories, "Categories included", "الفئات المشمولة") \
    X(globalDiscountNoCategories, "No categories", "لا توجد فئات") \
    X(globalDiscountNoCategoriesHint, "Add product categories to manage the discount per category.", \
      "أضف فئات منتجات حتى تتمكن من إدارة الخصم لكل فئة.") \
    X(globalDiscountPercentRange, "The percentage must be between 0 and 100", "النسبة المئوية يجب أن تكون بين 0 و 100") \
    X(globalDiscountSaved, "Global discount settings saved", "تم حفظ إعدادات الخصم العام") \
    X(globalDiscountSaveFailed, "The settings could not be saved", "تعذر الحفظ")
