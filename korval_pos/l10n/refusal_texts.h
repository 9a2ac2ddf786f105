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
    X(saleTotalMismatch, "Sale total does not match its lines and fees", "إجمالي عملية البيع لا يطابق أصنافها ورسومها") \
    /* %1: the item's or the unit's name */ \
    X(itemInDocumentsFormat, "%1 cannot be deleted: sales, purchases or stock movements name it",                \
      "لا يمكن حذف %1: مبيعات أو مشتريات أو حركات مخزون تشير إليه")                                              \
    X(itemUnitInDocumentsFormat, "The unit %1 cannot be deleted: sales or purchases name it",                      \
      "لا يمكن حذف الوحدة %1: مبيعات أو مشتريات تشير إليها")                                                      \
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
    X(recordMissing, "The record no longer exists", "السجل لم يعد موجودًا") \
    X(stockMovementInvalid, "The stock movement was refused; the stock did not change.", \
      "تم رفض حركة المخزون؛ لم يتغير المخزون.") \
    X(itemUnitGivenForItem, "Stock moves by item, not by one of its units; the stock did not change.", \
      "يتحرك المخزون بالصنف لا بإحدى وحداته؛ لم يتغير المخزون.") \
    /* %1: the role's name */ \
    X(roleNotGrantableFormat, "You may not give or take away the permission \"%1\".", \
      "لا يمكنك منح الصلاحية \"%1\" أو سحبها.") \
    /* %1: the user's name */ \
    X(userNotManageableFormat, "You may not change the user \"%1\".", "لا يمكنك تعديل المستخدم \"%1\".") \
    X(administratorNotDeletableFormat, "The administrator \"%1\" cannot be deleted.", \
      "لا يمكن حذف المدير \"%1\".") \
    /* %1: the days allowed */ \
    X(returnPeriodExpiredFormat, "Return period expired (%1 days limit)", "انتهت مدة الإرجاع (الحد %1 يومًا)") \
    X(returnOfReturn, "Cannot return a return transaction", "لا يمكن إرجاع عملية إرجاع") \
    X(saleReturnWithoutLines, "Return must have items for partial return", "يجب أن يحتوي الإرجاع الجزئي على أصناف") \
    X(saleFullyReturned, "This invoice has already been fully returned", "تم إرجاع هذه الفاتورة بالكامل مسبقًا") \
    /* %1: the line's item */ \
    X(lineNotInSaleFormat, "Item %1 not found in original sale", "الصنف %1 غير موجود في عملية البيع الأصلية") \
    X(lineFullyReturnedFormat, "Item %1 has already been fully returned", "تم إرجاع الصنف %1 بالكامل مسبقًا") \
    /* %1 the line's item, %2 the quantity left */ \
    X(returnQuantityAboveRemainingFormat, "Return quantity for %1 exceeds remaining returnable quantity (%2)", \
      "كمية الإرجاع لـ %1 تتجاوز الكمية المتبقية القابلة للإرجاع (%2)") \
    X(correctionQuantityFormat, "Item %1 quantity must be positive", "يجب أن تكون كمية الصنف %1 موجبة") \
    X(returnAboveSaleTotal, "Return amount cannot exceed original sale total", \
      "لا يمكن أن يتجاوز مبلغ الإرجاع إجمالي عملية البيع الأصلية") \
    X(creditNoteNotAllowed, "Cannot create credit note for this transaction type", \
      "لا يمكن إنشاء إشعار دائن لهذا النوع من العمليات") \
    X(creditNoteWithoutLines, "Credit note must have price adjustments", "يجب أن يحتوي الإشعار الدائن على تعديلات أسعار") \
    X(creditAboveSaleTotal, "Credit amount cannot exceed original sale total", \
      "لا يمكن أن يتجاوز المبلغ الدائن إجمالي عملية البيع الأصلية") \
    X(priceAdjustmentFormat, "Price adjustment for %1 must be positive", "يجب أن يكون تعديل سعر %1 موجبًا") \
    X(debitNoteOfReturn, "Cannot create debit note for return transaction", "لا يمكن إنشاء إشعار مدين لعملية إرجاع") \
    X(debitNoteWithoutLines, "Debit note must have price adjustments", "يجب أن يحتوي الإشعار المدين على تعديلات أسعار") \
    X(purchaseWithoutLines, "Purchase must have at least one item", "يجب أن تحتوي عملية الشراء على صنف واحد على الأقل") \
    X(purchaseTotalNegative, "Purchase total cannot be negative", "إجمالي عملية الشراء لا يمكن أن يكون سالبًا") \
    /* %1 the line's item, %2 its unit */ \
    X(unitFactorUnusableFormat, "The unit %2 of %1 has no usable conversion factor", \
      "الوحدة %2 للصنف %1 ليس لها معامل تحويل صالح") \
    /* %1: the supplier */ \
    X(supplierAccountMissingFormat, "Supplier account not found: %1", "حساب المورد غير موجود: %1") \
    X(purchaseReturnWithoutLines, "Return must have at least one item", "يجب أن يحتوي الإرجاع على صنف واحد على الأقل") \
    /* %1: the line's item */ \
    X(lineNotInPurchaseFormat, "Return item %1 not found in original purchase", \
      "صنف الإرجاع %1 غير موجود في عملية الشراء الأصلية") \
    X(returnQuantityAboveOriginalFormat, "Return quantity for %1 exceeds original quantity", \
      "كمية الإرجاع لـ %1 تتجاوز الكمية الأصلية") \
    X(returnQuantityNotPositiveFormat, "Return quantity of %1 must be greater than zero", \
      "يجب أن تكون كمية إرجاع %1 أكبر من الصفر") \
    X(returnsAbovePurchaseTotal, "Total returns would exceed original purchase amount", \
      "إجمالي المرتجعات سيتجاوز مبلغ عملية الشراء الأصلية") \
    X(periodAlreadyClosed, "Period is already closed", "الفترة مغلقة بالفعل") \
    X(categoryNameTaken, "Category name already exists", "اسم الفئة موجود مسبقاً") \
    X(unitNameTaken, "Unit name already exists", "اسم الوحدة موجود مسبقاً") \
    X(unitEnglishNameTaken, "Unit English name already exists", "الاسم الإنجليزي للوحدة موجود مسبقاً") \
    X(tableHasOpenOrder, "The table has an open order", "الطاولة عليها طلب مفتوح")
