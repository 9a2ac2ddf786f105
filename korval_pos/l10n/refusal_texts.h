#pragma once
// Why a write was refused, as the screens say it (korval_pos/l10n/refusal_text.h).
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_REFUSAL_TEXTS(X) \
    X(refusedTitle, "Not saved", "لم يتم الحفظ") \
    X(salesTitle, "Sales", "مبيعات") \
    /* %1: the role's name */ \
    X(missingRoleFormat, "You do not have the permission \"%1\".", "ليس لديك صلاحية \"%1\".") \
    X(saleWithoutLines, "Sale must have at least one item", "يجب أن تحتوي عملية البيع على عنصر واحد على الأقل") \
    X(saleTotalNegative, "Sale total cannot be negative", "إجمالي عملية البيع لا يمكن أن يكون سالبًا") \
    X(paymentNegative, "Payment amounts cannot be negative", "مبالغ الدفع لا يمكن أن تكون سالبة") \
    X(saleDiscountMismatch, "Sale discount does not match its lines", "خصم عملية البيع لا يطابق خصومات أصنافها") \
    /* %1: the line's item */ \
    X(lineQuantityFormat, "%1 quantity must be greater than zero", "يجب أن تكون كمية %1 أكبر من الصفر") \
    X(linePriceFormat, "%1 price cannot be negative", "سعر %1 لا يمكن أن يكون سالبًا") \
    X(creditLimitTitle, "Customer credit limit exceeded", "تجاوز حد الائتمان للعميل") \
    /* %1 customer, %2 balance, %3 limit, %4 the sale's total */ \
    X(creditLimitFormat, \
      "Customer \"%1\" has reached their credit limit.\nCurrent balance: %2\nCredit limit: %3\nNew sale total: %4", \
      "العميل \"%1\" قد وصل إلى حد الائتمان.\nالرصيد الحالي: %2\nحد الائتمان: %3\nإجمالي الفاتورة الجديدة: %4") \
    /* %1 item, %2 available, %3 required, %4 unit */ \
    X(insufficientStockFormat, "Insufficient stock for %1.\nAvailable: %2 %4\nRequired: %3 %4", \
      "المخزون غير كافٍ لـ %1.\nالمتوفر: %2 %4\nالمطلوب: %3 %4") \
    /* %1: the account's number */ \
    X(accountMissingFormat, "Account %1 is missing from the chart of accounts", \
      "الحساب %1 غير موجود في دليل الحسابات") \
    X(documentNotPosted, "The document could not be saved; nothing was written.", \
      "تعذر حفظ المستند؛ لم يُكتب شيء.") \
    /* %1: the reasons */ \
    X(correctionRefusedFormat, "The correction was refused: %1", "تم رفض التصحيح: %1") \
    X(recordMissing, "The record no longer exists", "السجل لم يعد موجودًا") \
    X(categoryNameTaken, "Category name already exists", "اسم الفئة موجود مسبقاً") \
    X(unitNameTaken, "Unit name already exists", "اسم الوحدة موجود مسبقاً") \
    X(unitEnglishNameTaken, "Unit English name already exists", "الاسم الإنجليزي للوحدة موجود مسبقاً") \
    X(itemNameTaken, "Item name already exists", "اسم الصنف موجود مسبقاً")
