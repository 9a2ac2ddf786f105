/*
 * Keeps the wording of the refusals as one macro list and makes a class of it, with a method for
 * each row. The rows pass through KORVAL_REFUSAL_AREA_TEXTS, which adds the checkout rows, into
 * KORVAL_DECLARE_TEXT inside RefusalTexts; refusal_texts.cpp expands the same list for its side.
 * refusal_text.cpp then calls the methods by name, and fills the numbered markers from the
 * refusal's arguments. A sentence and its arguments are tied together only by those numbers, so
 * the row and the code that builds the refusal must change together.
 */
#pragma once
// Why a write was refused, as the screens say it (korval_pos/l10n/refusal_text.h).
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/checkout_texts.h"
#include "korval_pos/l10n/common_texts.h"

// X is applied to each row. Lines are joined at the backslash before comments are removed, so
// notes between rows must use the block form: a line comment would swallow the rest of the list.
// %1 is the refusal's first argument wherever it stands in the sentence, so a translation may
// reorder or repeat markers but not renumber them; one digit is read, so %9 is the highest.
// Neighbouring literals without a comma form one text, as in productionCostZero. Limits such as
// 999,999,999.99 are plain words here: changing one does not change the check behind it.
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
    /* %1 the line's item, %2 the quantity the customer still holds */ \
    X(noteQuantityAboveHeldFormat, "Note quantity for %1 exceeds what the customer still holds (%2)", \
      "كمية الإشعار للصنف %1 تتجاوز ما لا يزال لدى العميل (%2)") \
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
    X(noteOwedByNotCustomer, "The raise can be owed only by a customer's own account: choose a customer, or \"Paid now at the till\"", \
      "لا يُستحق مبلغ الزيادة إلا على حساب عميل بعينه: اختر عميلاً أو «يُدفع الآن في الصندوق»") \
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
    X(periodEndsBeforeStart, "The end date is before the start date", "تاريخ النهاية قبل تاريخ البداية") \
    X(periodNotEnded, "A future period cannot be closed", "لا يمكن إغلاق فترة مستقبلية") \
    X(periodWithoutTransactions, "There are no transactions in this period", "لا توجد معاملات في هذه الفترة") \
    X(noCurrentPeriod, "No current period to close", "لا توجد فترة حالية لإغلاقها") \
    /* %1: the account's name */ \
    X(accountHasBalanceFormat, "The account %1 cannot be deleted: its balance is not zero", \
      "لا يمكن حذف الحساب %1: رصيده ليس صفرًا") \
    X(accountHasChildrenFormat, "The account %1 cannot be deleted: it has sub-accounts", \
      "لا يمكن حذف الحساب %1: له حسابات فرعية") \
    X(accountInUseFormat, "The account %1 cannot be deleted: documents or journal entries name it", \
      "لا يمكن حذف الحساب %1: مستندات أو قيود يومية تشير إليه") \
    /* %1: the account number */ \
    X(accountNumberTakenFormat, "The account number %1 is already used", "رقم الحساب %1 مستخدم مسبقًا") \
    X(openOrderWithoutTable, "An open order needs a table", "الطلب المفتوح يحتاج إلى طاولة") \
    X(notAnOpenOrder, "This sale is not an open order", "هذه العملية ليست طلبًا مفتوحًا") \
    /* %1: the shift owner's name */ \
    X(shiftAlreadyOpenFormat, "A shift of %1 is already open", "توجد وردية مفتوحة بالفعل لـ %1") \
    X(shiftInvalid, "The shift could not be saved: its times or its user are not valid", \
      "تعذر حفظ الوردية: أوقاتها أو مستخدمها غير صالحة") \
    X(deviceAlreadyPaired, "This device is already paired", "هذا الجهاز مقترن بالفعل") \
    X(terminalTokenTaken, "Another terminal already uses this token", "طرفية أخرى تستخدم هذا الرمز بالفعل") \
    X(feeInvalid, "The fee could not be saved: check its name, type and amount", \
      "تعذر حفظ الرسم: تحقق من اسمه ونوعه ومبلغه") \
    X(printerMissing, "The printer no longer exists", "الطابعة لم تعد موجودة") \
    /* %1: the printer's name */ \
    X(printerMissingFormat, "The printer %1 no longer exists", "الطابعة %1 لم تعد موجودة") \
    X(categoryNameTaken, "Category name already exists", "اسم الفئة موجود مسبقاً") \
    X(unitNameTaken, "Unit name already exists", "اسم الوحدة موجود مسبقاً") \
    X(unitEnglishNameTaken, "Unit English name already exists", "الاسم الإنجليزي للوحدة موجود مسبقاً") \
    X(tableHasOpenOrder, "The table has an open order", "الطاولة عليها طلب مفتوح") \
    /* The value rules: %1 the field (or fieldOfLineFormat), %2 the value as given. */ \
    X(amountOutOfRangeFormat, "%1 must be an amount from 0 to 999,999,999.99, not %2.", \
      "يجب أن تكون قيمة %1 مبلغًا من 0 إلى 999,999,999.99، لا %2.") \
    X(balanceOutOfRangeFormat, "%1 must be an amount of at most 999,999,999.99 either way, not %2.", \
      "يجب ألا تتجاوز قيمة %1 مبلغ 999,999,999.99 موجبًا كان أو سالبًا، لا %2.") \
    X(quantityOutOfRangeFormat, "%1 must be more than 0 and at most 1,000,000, not %2.", \
      "يجب أن تكون قيمة %1 أكبر من 0 ولا تتجاوز 1,000,000، لا %2.") \
    X(factorOutOfRangeFormat, "%1 must be from 0.001 to 1,000,000, not %2.", \
      "يجب أن تكون قيمة %1 من 0.001 إلى 1,000,000، لا %2.") \
    X(stockOutOfRangeFormat, "%1 must be at most 1,000,000 either way, not %2.", \
      "يجب ألا تتجاوز قيمة %1 عدد 1,000,000 موجبًا كان أو سالبًا، لا %2.") \
    X(percentOutOfRangeFormat, "%1 must be a percentage from 0 to 100, not %2.", \
      "يجب أن تكون قيمة %1 نسبة من 0 إلى 100، لا %2.") \
    X(counterOutOfRangeFormat, "%1 must be a whole number from 0 to 999,999,999, not %2.", \
      "يجب أن تكون قيمة %1 عددًا صحيحًا من 0 إلى 999,999,999، لا %2.") \
    X(nameMissingFormat, "%1 is required.", "%1 مطلوب.") \
    X(nameTooLongFormat, "%1 can have at most 200 characters.", "يجب ألا يتجاوز %1 مئتي حرف.") \
    /* %1 the field, %2 the document line's name */ \
    X(fieldOfLineFormat, "%1 of %2", "%1 لـ %2") \
    /* The fields the value rules name. */ \
    X(fieldCash, "Cash", "النقد") \
    X(fieldEPayment, "E-payment", "الدفع الإلكتروني") \
    X(fieldTax, "Tax", "الضريبة") \
    X(fieldDiscount, "Discount", "الخصم") \
    X(fieldTotal, "Total", "الإجمالي") \
    X(fieldPaid, "Amount paid", "المبلغ المدفوع") \
    X(fieldQuantity, "Quantity", "الكمية") \
    X(fieldPrice, "Price", "السعر") \
    X(fieldTaxPercent, "Tax percent", "نسبة الضريبة") \
    X(fieldFeeAmount, "Fee amount", "مبلغ الرسم") \
    X(fieldFeeTax, "Fee tax", "ضريبة الرسم") \
    X(fieldAmount, "Amount", "المبلغ") \
    X(fieldDebit, "Debit", "المدين") \
    X(fieldCredit, "Credit", "الدائن") \
    X(fieldConversionFactor, "Conversion factor", "عامل التحويل") \
    X(fieldName, "Name", "الاسم") \
    X(fieldEnglishName, "English name", "الاسم الإنجليزي") \
    X(fieldMinSellPrice, "Minimum price", "الحد الأدنى للسعر") \
    X(fieldPurchasePrice, "Purchase price", "سعر الشراء") \
    X(fieldStock, "Stock quantity", "كمية المخزون") \
    X(fieldOpenedStock, "Stock when the form opened", "المخزون عند فتح النموذج") \
    X(fieldPercent, "Percent", "النسبة") \
    X(fieldFixedAmount, "Fixed amount", "المبلغ الثابت") \
    X(fieldCreditLimit, "Credit limit", "حد الائتمان") \
    X(fieldBalance, "Balance", "الرصيد") \
    X(fieldGlobalDiscountPercent, "Global discount percent", "نسبة الخصم العام") \
    X(fieldLaborRate, "Labour rate", "أجر العمالة") \
    X(fieldMachineRate, "Machine rate", "أجر الآلة") \
    X(fieldOrderNoCounter, "Order number counter", "عداد رقم الطلب") \
    X(fieldQuickAmount, "Quick amount", "المبلغ السريع") \
    X(buySupplierRequired, "Please select a supplier", "Please select a supplier") \
    /* %1: the line's place in the cart, from 1 at the top */ \
    X(buyLineQuantityFormat, "Item %1: Quantity must be greater than zero", "Item %1: Quantity must be greater than zero") \
    X(buyLinePriceFormat, "Item %1: Price cannot be negative", "Item %1: Price cannot be negative") \
    X(buyDiscountOverNet, "Discount cannot exceed the net total", "لا يمكن أن يتجاوز الخصم صافي الإجمالي") \
    X(itemNameExists, "Item name already exists", "اسم الصنف موجود مسبقاً") \
    X(serialNumberExists, "Serial number already exists: ", "الرقم التسلسلي مستخدم مسبقاً: ") \
    X(actionNotPermitted, "You do not have permission for this action", "ليس لديك صلاحية لهذا الإجراء") \
    X(printerAddressNotListed, "Please select printer address first", "يرجى اختيار عنوان الطابعة أولاً") \
    X(contactHasComma, "A contact cannot contain a comma", "لا يمكن أن تحتوي جهة التواصل على فاصلة") \
    X(shopRecordMissing, "There is no shop record yet", "لا يوجد سجل للمتجر بعد") \
    X(pictureUnreadable, "The picture cannot be read", "تعذرت قراءة الصورة") \
    X(labelCountOutOfRange, "Enter a number from 1 to 999", "أدخل عدداً من 1 إلى 999") \
    X(saveFailed, "Error saving data", "خطأ في حفظ البيانات") \
    X(shopFileReplaced, \
      "The shop file was removed or replaced while the application was running; nothing was saved. Restart the application.", \
      "حُذف ملف المتجر أو استُبدل أثناء عمل البرنامج؛ لم يُحفظ شيء. أعد تشغيل البرنامج.") \
    X(fileNameInvalid, "Invalid file name", "اسم الملف غير صالح") \
    X(pluCodeOutOfRange, "PLU code must be a number from 1 to 9999", "رمز PLU يجب أن يكون رقماً من 1 إلى 9999") \
    /* %1 the code, %2 the item holding it */ \
    X(pluCodeTakenFormat, "PLU code %1 is used by %2", "رمز PLU %1 مستخدم للصنف %2") \
    X(noFreePluCode, "No free PLU code left", "لا يوجد رمز PLU متاح") \
    X(scaleLoginHasLineBreak, "User name and password cannot contain line breaks", \
      "لا يمكن أن يحتوي اسم المستخدم أو كلمة المرور على فواصل أسطر") \
    X(invalidCredentials, "Wrong user name or password", "اسم المستخدم أو كلمة المرور غير صحيحة") \
    X(tooManyAttempts, "Too many attempts; try again in 5 minutes", "محاولات كثيرة؛ حاول مجدداً بعد 5 دقائق") \
    X(linkAwaitingApproval, "This device awaits approval on the primary", "هذا الجهاز بانتظار الموافقة على الجهاز الرئيسي") \
    X(tooManyPendingLinks, "Too many devices await approval", "أجهزة كثيرة بانتظار الموافقة") \
    X(unknownItemOrUnit, "Unknown item or unit", "صنف أو وحدة غير معروفة") \
    X(discountNotAllowed, "Discount not allowed", "الخصم غير مسموح") \
    X(requestIdRequired, "A request id is required", "معرّف الطلب مطلوب") \
    X(productionQtyInvalid, "Production quantity is invalid. Enter a value greater than zero.", \
      "الكمية المُنتجة غير صالحة. أدخل قيمة أكبر من صفر.") \
    X(productionItemNotFlagged, "This item is not a production item. Enable the production flag on it first.", \
      "هذا الصنف ليس صنف إنتاج. فعّل علامة الإنتاج عليه أولاً.") \
    X(productionNoActiveBom, \
      "No active bill of materials for this item. Create a BOM before running production.", \
      "لا توجد قائمة مكونات نشطة لهذا الصنف. أنشئ قائمة مكونات قبل التشغيل.") \
    /* %1: the material's item id */ \
    X(productionMaterialNotFoundFormat, \
      "A material in the recipe was not found (id: %1). Re-sync with the server or review the BOM.", \
      "أحد المكونات في القائمة غير موجود (المعرّف: %1). أعد المزامنة مع الخادم أو راجع قائمة المكونات.") \
    /* %1 the unit's name, %2 its factor */ \
    X(productionUnitFactorCorruptedFormat, \
      "Conversion factor for unit \"%1\" is invalid (%2). Fix the unit factor in the item settings.", \
      "معامل التحويل للوحدة \"%1\" غير صالح (%2). صحّح معامل الوحدة في إعدادات الصنف.") \
    /* %1 the material, %2 available, %3 required */ \
    X(productionInsufficientStockFormat, "Not enough %1 to produce. Available: %2, required: %3.", \
      "كمية %1 غير كافية للإنتاج. المتاح: %2، المطلوب: %3.") \
    X(productionItemHasNoUnits, "The produced item has no units defined. Add at least one unit.", \
      "لا توجد وحدات قياس للصنف المُنتج. أضف وحدة واحدة على الأقل.") \
    X(productionCostZero, \
      "Production cost is zero — check the materials below for missing quantities or unit prices. " \
      "Inventory was NOT changed.", \
      "تكلفة الإنتاج صفر — راجع المواد التالية للتأكد من ضبط الكمية وسعر الشراء. لم يتم تعديل المخزون.") \
    /* %1 the material, %2 quantity, %3 unit price, %4 line cost */ \
    X(productionCostLineFormat, "• %1: qty %2 × price %3 = %4", "• %1: كمية %2 × سعر %3 = %4") \
    X(productionAccountMissing124, \
      "Inventory account (124) is missing from the chart of accounts. Create it before posting production.", \
      "حساب المخزون (124) غير موجود في شجرة الحسابات. أنشئه قبل تشغيل الإنتاج.") \
    X(productionAccountMissingFG, \
      "Finished Goods account (1242) is missing. Run the manufacturing accounts seeder from Settings.", \
      "حساب الإنتاج التام (1242) غير موجود. شغّل تهيئة حسابات التصنيع من الإعدادات.") \
    X(bomAlreadyExists, "This item already has a production line", "لهذا الصنف خط إنتاج بالفعل") \
    X(costAccountingDisabled, "Cost accounting is off on this device. Turn it on first.", \
      "محاسبة التكاليف غير مفعّلة على هذا الجهاز. فعّلها أولاً.") \
    /* %1 the field, %2 the value as given */ \
    X(amountNotWholeCentsFormat, "%1 must be at least 0.01 and in whole cents, not %2.", \
      "يجب أن تكون قيمة %1 مبلغًا لا يقل عن 0.01 وبلا كسور أقل من 0.01، لا %2.") \
    /* %1: the item's name */ \
    X(itemInBillOfMaterialsFormat, "%1 cannot be deleted: a production line uses it", \
      "لا يمكن حذف %1: خط إنتاج يستخدمه") \
    /* %1: the revision as given */ \
    X(bomRevisionInvalidFormat, "The revision must be a whole number from 1, not %1.", \
      "يجب أن يكون رقم المراجعة عددًا صحيحًا من 1 فما فوق، لا %1.") \
    X(bomMaterialIsProduct, "An item cannot be a raw material of its own production line.", \
      "لا يمكن أن يكون الصنف مادة خام في خط إنتاجه.") \
    /* %1: the material's id */ \
    X(bomMaterialMissingFormat, "Material not found: %1", "المادة غير موجودة: %1") \
    /* %1 the unit's id, %2 the material's name */ \
    X(bomUnitNotOfMaterialFormat, "The unit %1 is not a unit of %2.", "الوحدة %1 ليست وحدة لـ %2.") \
    /* %1: the paper type as given */ \
    X(printerPaperInvalidFormat, "The printer type must be 80mm Receipt or A4 Document, not %1.", \
      "يجب أن يكون نوع الطابعة إيصال 80 مم أو مستند A4، لا %1.") \
    /* %1: the unit as given */ \
    X(scaleUnitInvalidFormat, "The scale unit must be kg, g or piece, not %1.", \
      "يجب أن تكون وحدة الميزان kg أو g أو piece، لا %1.") \
    X(labelSizeOutOfRange, "The label must be 20 to 100 mm wide and 10 to 50 mm high.", \
      "يجب أن يكون عرض الملصق من 20 إلى 100 مم وارتفاعه من 10 إلى 50 مم.") \
    /* %1: the account's name */ \
    X(accountTwiceInEntryFormat, "The account %1 is on more than one line of the entry.", \
      "الحساب %1 موجود في أكثر من بند في القيد.") \
    /* %1: the account's name */ \
    X(accountHasPostingsFormat, "The account %1 has postings and cannot hold sub-accounts.", \
      "الحساب %1 عليه قيود ولا يمكن أن تكون له حسابات فرعية.") \
    /* %1: the account's name */ \
    X(accountIsHeadingFormat, "The account %1 is a heading: it holds sub-accounts and takes no postings of its own.", \
      "الحساب %1 حساب رئيسي: تندرج تحته حسابات فرعية ولا تُقيد عليه قيود.") \
    /* %1: the account's name */ \
    X(accountUnderItselfFormat, "The account %1 cannot be placed under itself or under one of its sub-accounts.", \
      "لا يمكن وضع الحساب %1 تحت نفسه أو تحت أحد حساباته الفرعية.") \
    X(itemWithoutSaleUnit, "None of its sale units could be taken: the item could not be sold.", \
      "لم تُقبل أي وحدة بيع له: لا يمكن بيع الصنف.") \
    /* %1: the member's name in the file */ \
    X(importValueUnfitFormat, "The value of %1 does not fit the catalogue.", "قيمة %1 لا تناسب الكتالوج.") \
    X(importItemMissing, "Its item is not imported.", "صنفها لم يُستورد.") \
    /* %1: the fee's name, %2: the account's name */ \
    X(feeAccountIsHeadingFormat, "The fee %1 posts to the account %2, a heading that takes no postings of its own.", \
      "الرسم %1 يُقيد على الحساب %2، وهو حساب رئيسي لا تُقيد عليه قيود.") \
    /* %1: the period's name, %2: the date */ \
    X(dateInClosedPeriodFormat, "The date %2 falls in the closed financial period %1: its figures can no longer change.", \
      "التاريخ %2 يقع في الفترة المالية المغلقة %1: لا يمكن تغيير أرقامها.")

// The one list that both the class below and refusal_texts.cpp expand. Adding rows here, and not
// at one of the two places, keeps what is declared and what is handed to KORVAL_TEXT_CLASSES the
// same. Both parts get the same X, so the checkout rows must have the same three-part form. A name
// may stand in only one of the two lists, since the class would otherwise declare the same method
// twice.
#define KORVAL_REFUSAL_AREA_TEXTS(X) \
    KORVAL_REFUSAL_TEXTS(X) \
    KORVAL_CHECKOUT_TEXTS(X)

namespace korval {

// One object gives refusal_text.cpp the refusal, checkout and common wording in a single language,
// which is why its functions pass just one texts reference around. Common rows come by inheritance
// and are therefore left out of the area list, though refusal_texts.cpp names them beside it.
// fieldName() points to these methods as const members without parameters that return a QString,
// so the declarations must keep that form. Renaming a row renames its method, and the compiler
// then reports the callers that still use the old name.
class RefusalTexts : public CommonTexts {
public:
    // The area list on the next line is called with KORVAL_DECLARE_TEXT as its X, so the row for
    // fieldCash becomes KORVAL_DECLARE_TEXT(fieldCash, "Cash", ...) with its Arabic text last.
    // That is how &RefusalTexts::fieldCash in refusal_text.cpp comes to exist without a
    // declaration written by hand. New sentences are therefore added as rows in the list, and the
    // class body stays as it is.
    KORVAL_TEXT_ACCESS(RefusalTexts)
    KORVAL_REFUSAL_AREA_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
