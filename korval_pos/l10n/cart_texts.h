#pragma once
// The cart summary of the sell screen: customer, breakdown, discount, fees, total due.
// The fee picker's texts and the add-fee button are Arabic in both languages, as the
// shop's fee names are.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_CART_TEXTS(X) \
    X(cartCustomerHint, "Customer (default: Cash)", "العميل (افتراضي: نقدي)") \
    X(cartAddCustomer, "Add Customer", "إضافة عميل") \
    X(cartBeforeTax, "Before Tax", "قبل الضريبة") \
    X(cartTax, "Tax", "الضريبة") \
    X(cartDiscount, "Discount", "تخفيض") \
    /* the sale's discount, already taken off Before Tax and Tax: worded as the receipt words it */ \
    X(cartDiscountIncluded, "Discount included", "الخصم المشمول") \
    X(cartExceedsTotal, "Exceeds total", "يتجاوز الإجمالي") \
    X(cartTotalDue, "Total Due", "الإجمالي المستحق") \
    X(cartItemsFormat, "%1 items", "%1 أصناف") \
    X(cartOneItem, "1 item", "1 صنف") \
    X(cartAddFee, "إضافة رسم / خصم", "إضافة رسم / خصم") \
    X(feePickerTitle, "الرسوم والتخفيضات", "الرسوم والتخفيضات") \
    X(feePickerEmpty, "لا توجد رسوم محفوظة بعد", "لا توجد رسوم محفوظة بعد") \
    X(feePickerEmptyHint, "أضف رسومًا من لوحة التحكم وستظهر هنا للاختيار.", \
      "أضف رسومًا من لوحة التحكم وستظهر هنا للاختيار.") \
    X(feePickerDiscountBadge, "خصم", "خصم") \
    X(feePickerOfNet, "% من الصافي", "% من الصافي") \
    X(feePickerOfGross, "% من الإجمالي", "% من الإجمالي")
