#pragma once
// Why a number field refuses what was typed: one short word per broken rule, shown as
// the text is typed. Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_NUMBER_FIELD_TEXTS(X) \
    X(numberEnterOne, "Enter a number", "أدخل رقمًا") \
    X(numberDigitsOnly, "Digits only", "أرقام فقط") \
    X(numberUsePoint, "Use . for decimals", "استخدم . أو ٫ للكسور") \
    X(numberOneSeparator, "One decimal point only", "فاصلة عشرية واحدة فقط") \
    X(numberNoNegative, "No negative numbers", "لا تقبل الأرقام السالبة") \
    X(numberWholeOnly, "Whole numbers only", "أعداد صحيحة فقط") \
    X(numberDecimalsFormat, "At most %1 decimals", "%1 منازل عشرية على الأكثر") \
    X(numberMaximumFormat, "At most %1", "الحد الأقصى %1")
