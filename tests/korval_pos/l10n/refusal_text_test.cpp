// A refusal's values are filled into its sentence once: a name that holds a marker of its
// own ("%2", "%1") is shown as typed and takes nothing from the values after it.
#include "korval_pos/l10n/refusal_text.h"
#include "korval_pos/l10n/refusal_texts.h"

#include <gtest/gtest.h>

namespace korval::test {
namespace {

// Expected Arabic sentences are built with this and compared whole, marks included, so a test here
// fixes where each isolate begins and ends as well as the words.
QString isolated(const char* value) { return QChar(0x2068) + QString::fromUtf8(value) + QChar(0x2069); }
// A signed number is isolated left to right behind a left-to-right mark: its sign stays
// before its digits.
QString signedIsolated(const char* value)
{
    // The brackets join the mark to the text first, so each + has a QString on one side. The
    // left-to-right mark belongs inside the isolate, directly before the sign.
    return QChar(0x2066) + (QChar(0x200E) + QString::fromUtf8(value)) + QChar(0x2069);
}

// Covers markers that point forward and back: "%2" in the first value could catch the second, and
// "%1" in the last names a value that was already placed.
TEST(RefusalTextTest, ValuesHoldingMarkersAreShownAsTyped)
{
    struct Case {
        Refusal refusal;
        bool english;
        QString expected;
    };
    // Values go by position: the name, the available quantity, the required quantity and the unit.
    // Filled one by one, "Tea %2" would turn into "Tea 3.00". The unit is used twice in the
    // sentence, so "Box %1" has to survive in both places.
    const Refusal stock{RefusalCode::InsufficientStock, {"Tea %2", "3.00", "5.00", "Box %1"}};
    const Case cases[] = {
        {stock, true, QStringLiteral("Insufficient stock for Tea %2.\nAvailable: 3.00 Box %1\nRequired: 5.00 Box %1")},
        {stock, false,
         QStringLiteral("المخزون غير كافٍ لـ ") + isolated("Tea %2") + QStringLiteral(".\nالمتوفر: ") + isolated("3.00") +
             QLatin1Char(' ') + isolated("Box %1") + QStringLiteral("\nالمطلوب: ") + isolated("5.00") + QLatin1Char(' ') +
             isolated("Box %1")},
        // A percent sign that is no marker.
        {Refusal{RefusalCode::LineQuantityNotPositive, {"50%"}}, true,
         QStringLiteral("50% quantity must be greater than zero")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Nothing is stripped from the result, so the English rows also prove that their values
        // come without isolates.
        EXPECT_EQ(refusalText(c.refusal, c.english ? RefusalTexts::english() : RefusalTexts::arabic()), c.expected);
    }
}

// The data layer's refusals of what the forms refuse, each in both languages.
TEST(RefusalTextTest, TheFormsRulesAtTheDataLayerAreWordedInBothLanguages)
{
    // Both sentences are exact. The Arabic one holds its isolates, so a value that loses its marks
    // fails even when the words are right.
    struct Case {
        Refusal refusal;
        QString english, arabic;
    };
    // The values of a refusal must be given in the order its sentence expects:
    // BomUnitNotOfMaterial takes the unit first and the material second. Only these values are
    // isolated; figures that belong to the sentence, such as the 80 of the paper or the limits of
    // a label, are plain text. A refusal without values has no marks at all.
    const Case cases[] = {
        {{RefusalCode::ItemInBillOfMaterials, {"Flour"}}, "Flour cannot be deleted: a production line uses it",
         "لا يمكن حذف " + isolated("Flour") + ": خط إنتاج يستخدمه"},
        {{RefusalCode::BomMaterialIsProduct}, "An item cannot be a raw material of its own production line.",
         "لا يمكن أن يكون الصنف مادة خام في خط إنتاجه."},
        {{RefusalCode::BomMaterialMissing, {"m-7"}}, "Material not found: m-7", "المادة غير موجودة: " + isolated("m-7")},
        {{RefusalCode::BomUnitNotOfMaterial, {"u-1", "Flour"}}, "The unit u-1 is not a unit of Flour.",
         "الوحدة " + isolated("u-1") + " ليست وحدة لـ " + isolated("Flour") + "."},
        {{RefusalCode::PrinterPaperInvalid, {"999mm"}}, "The printer type must be 80mm Receipt or A4 Document, not 999mm.",
         "يجب أن يكون نوع الطابعة إيصال 80 مم أو مستند A4، لا " + isolated("999mm") + "."},
        {{RefusalCode::LabelSizeOutOfRange}, "The label must be 20 to 100 mm wide and 10 to 50 mm high.",
         "يجب أن يكون عرض الملصق من 20 إلى 100 مم وارتفاعه من 10 إلى 50 مم."},
        {{RefusalCode::AccountTwiceInEntry, {"Cash"}}, "The account Cash is on more than one line of the entry.",
         "الحساب " + isolated("Cash") + " موجود في أكثر من بند في القيد."},
        {{RefusalCode::AccountHasPostings, {"Rent"}}, "The account Rent has postings and cannot hold sub-accounts.",
         "الحساب " + isolated("Rent") + " عليه قيود ولا يمكن أن تكون له حسابات فرعية."},
        {{RefusalCode::ItemWithoutSaleUnit}, "None of its sale units could be taken: the item could not be sold.",
         "لم تُقبل أي وحدة بيع له: لا يمكن بيع الصنف."},
        {{RefusalCode::ImportValueUnfit, {"qty"}}, "The value of qty does not fit the catalogue.",
         "قيمة " + isolated("qty") + " لا تناسب الكتالوج."},
        // A debit note owed by the till or a heading: the note's own rule, not the checkout's.
        {{RefusalCode::DebitNoteOwedByNoCustomer},
         "The raise can be owed only by a customer's own account: choose a customer, or \"Paid now at the till\"",
         "لا يُستحق مبلغ الزيادة إلا على حساب عميل بعينه: اختر عميلاً أو «يُدفع الآن في الصندوق»"},
    };
    for (const Case& c : cases) {
        // The English sentence labels the row for both languages, since a failure in the Arabic
        // text would otherwise not tell which refusal it came from.
        SCOPED_TRACE(c.english.toStdString());
        EXPECT_EQ(refusalText(c.refusal, RefusalTexts::english()), c.english);
        EXPECT_EQ(refusalText(c.refusal, RefusalTexts::arabic()), c.arabic);
    }
}

// The values are the field's key, the rejected value and, where there is one, the name of the
// thing it belongs to. The key is turned into a word of the language, so "price" with "Tea" reads
// "Price of Tea" in English and "السعر لـ Tea" in Arabic.
TEST(RefusalTextTest, AValueRuleNamesItsFieldAndLineAndShowsTheValueInBothLanguages)
{
    // Far above the 200 characters the sentence allows, so a name that slipped into the message
    // could not go unnoticed.
    const QString longName(100000, QLatin1Char('x'));
    struct Case {
        Refusal refusal;
        QString english, arabic;
    };
    // In Arabic a field with a name is one isolate holding another: the inner marks surround
    // "Tea", the outer ones the whole phrase. As isolated() takes a const char*, the inner text
    // passes through toUtf8(), whose temporary lives only until the expression ends, so the call
    // must not be split up. Values with a minus sign, such as "-12", need signedIsolated(); "150",
    // "inf" and "nan" take the ordinary isolate. The rejected value is shown as it was given,
    // without the thousands separators of the limits.
    const Case cases[] = {
        {{RefusalCode::AmountOutOfRange, {"price", "inf", "Tea"}},
         "Price of Tea must be an amount from 0 to 999,999,999.99, not inf.",
         "يجب أن تكون قيمة " + isolated(("السعر لـ " + isolated("Tea")).toUtf8().constData()) +
             " مبلغًا من 0 إلى 999,999,999.99، لا " + isolated("inf") + "."},
        {{RefusalCode::BalanceOutOfRange, {"balance", "-1000000000000"}},
         "Balance must be an amount of at most 999,999,999.99 either way, not -1000000000000.",
         "يجب ألا تتجاوز قيمة " + isolated("الرصيد") + " مبلغ 999,999,999.99 موجبًا كان أو سالبًا، لا " +
             signedIsolated("-1000000000000") + "."},
        {{RefusalCode::QuantityOutOfRange, {"conversionFactor", "-12", "حبة"}},
         "Conversion factor of حبة must be more than 0 and at most 1,000,000, not -12.",
         "يجب أن تكون قيمة " + isolated(("عامل التحويل لـ " + isolated("حبة")).toUtf8().constData()) +
             " أكبر من 0 ولا تتجاوز 1,000,000، لا " + signedIsolated("-12") + "."},
        {{RefusalCode::StockOutOfRange, {"stock", "nan"}}, "Stock quantity must be at most 1,000,000 either way, not nan.",
         "يجب ألا تتجاوز قيمة " + isolated("كمية المخزون") + " عدد 1,000,000 موجبًا كان أو سالبًا، لا " + isolated("nan") + "."},
        {{RefusalCode::PercentOutOfRange, {"taxPercent", "150"}}, "Tax percent must be a percentage from 0 to 100, not 150.",
         "يجب أن تكون قيمة " + isolated("نسبة الضريبة") + " نسبة من 0 إلى 100، لا " + isolated("150") + "."},
        {{RefusalCode::CounterOutOfRange, {"orderNoCounter", "-1"}},
         "Order number counter must be a whole number from 0 to 999,999,999, not -1.",
         "يجب أن تكون قيمة " + isolated("عداد رقم الطلب") + " عددًا صحيحًا من 0 إلى 999,999,999، لا " + signedIsolated("-1") + "."},
        {{RefusalCode::NameMissing, {"englishName", " "}}, "English name is required.",
         isolated("الاسم الإنجليزي") + " مطلوب."},
        // The name itself is not repeated back.
        {{RefusalCode::NameTooLong, {"name", longName}}, "Name can have at most 200 characters.",
         "يجب ألا يتجاوز " + isolated("الاسم") + " مئتي حرف."},
        // A field without a word of its own is named by its key.
        {{RefusalCode::AmountOutOfRange, {"surcharge", "-1"}}, "surcharge must be an amount from 0 to 999,999,999.99, not -1.",
         "يجب أن تكون قيمة " + isolated("surcharge") + " مبلغًا من 0 إلى 999,999,999.99، لا " + signedIsolated("-1") + "."},
        // A voucher moves whole cents, at least one.
        {{RefusalCode::AmountNotWholeCents, {"amount", "0.004"}}, "Amount must be at least 0.01 and in whole cents, not 0.004.",
         "يجب أن تكون قيمة " + isolated("المبلغ") + " مبلغًا لا يقل عن 0.01 وبلا كسور أقل من 0.01، لا " + isolated("0.004") + "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english.toStdString());
        EXPECT_EQ(refusalText(c.refusal, RefusalTexts::english()), c.english);
        // This comparison tells the two kinds of isolate apart: "-1" inside the ordinary marks
        // would look much the same in a log but fail here.
        EXPECT_EQ(refusalText(c.refusal, RefusalTexts::arabic()), c.arabic);
        // The card's title does not depend on the rule broken: each code in this table shares "Not
        // saved".
        EXPECT_EQ(refusalCard(c.refusal, RefusalTexts::english()).title, QStringLiteral("Not saved"));
    }
}

// The rows mix refusals with and without values. One that carries a value need not show it, as
// with the fee's field, so a sentence can use fewer values than it is handed.
TEST(RefusalTextTest, EveryRefusalOfTheStoreWritesIsWordedInBothLanguages)
{
    struct Case {
        Refusal refusal;
        QString english, arabic;
    };
    // PrinterMissing has two wordings, chosen by whether a name was given: with "Kitchen" the
    // sentence names the printer, and without a value it leaves no gap or empty isolate where the
    // name would stand. Counts and numbers are handed over as text: the "3" of CategoryInUse is
    // isolated in Arabic like a name. A name in the other script, such as "العملاء" in the English
    // sentence, gets no marks.
    const Case cases[] = {
        {{RefusalCode::PeriodEndsBeforeStart}, "The end date is before the start date", "تاريخ النهاية قبل تاريخ البداية"},
        {{RefusalCode::PeriodNotEnded}, "A future period cannot be closed", "لا يمكن إغلاق فترة مستقبلية"},
        {{RefusalCode::PeriodWithoutTransactions}, "There are no transactions in this period",
         "لا توجد معاملات في هذه الفترة"},
        {{RefusalCode::NoCurrentPeriod}, "No current period to close", "لا توجد فترة حالية لإغلاقها"},
        {{RefusalCode::AccountHasBalance, {"Nile Traders"}}, "The account Nile Traders cannot be deleted: its balance is not zero",
         "لا يمكن حذف الحساب " + isolated("Nile Traders") + ": رصيده ليس صفرًا"},
        {{RefusalCode::AccountHasChildren, {"العملاء"}}, "The account العملاء cannot be deleted: it has sub-accounts",
         "لا يمكن حذف الحساب " + isolated("العملاء") + ": له حسابات فرعية"},
        {{RefusalCode::AccountInUse, {"Cash"}},
         "The account Cash cannot be deleted: documents or journal entries name it",
         "لا يمكن حذف الحساب " + isolated("Cash") + ": مستندات أو قيود يومية تشير إليه"},
        {{RefusalCode::AccountNumberTaken, {"12501"}}, "The account number 12501 is already used",
         "رقم الحساب " + isolated("12501") + " مستخدم مسبقًا"},
        {{RefusalCode::CategoryInUse, {"3"}}, "Cannot delete: 3 items use this category",
         "لا يمكن الحذف: " + isolated("3") + " أصناف تستخدم هذه الفئة"},
        {{RefusalCode::OpenOrderWithoutTable}, "An open order needs a table", "الطلب المفتوح يحتاج إلى طاولة"},
        {{RefusalCode::NotAnOpenOrder}, "This sale is not an open order", "هذه العملية ليست طلبًا مفتوحًا"},
        {{RefusalCode::ShiftAlreadyOpen, {"Amal"}}, "A shift of Amal is already open",
         "توجد وردية مفتوحة بالفعل لـ " + isolated("Amal")},
        {{RefusalCode::ShiftInvalid}, "The shift could not be saved: its times or its user are not valid",
         "تعذر حفظ الوردية: أوقاتها أو مستخدمها غير صالحة"},
        {{RefusalCode::DeviceAlreadyPaired}, "This device is already paired", "هذا الجهاز مقترن بالفعل"},
        {{RefusalCode::TerminalTokenTaken}, "Another terminal already uses this token", "طرفية أخرى تستخدم هذا الرمز بالفعل"},
        // The field at fault is for the log.
        {{RefusalCode::FeeInvalid, {"percent"}}, "The fee could not be saved: check its name, type and amount",
         "تعذر حفظ الرسم: تحقق من اسمه ونوعه ومبلغه"},
        {{RefusalCode::PrinterMissing}, "The printer no longer exists", "الطابعة لم تعد موجودة"},
        {{RefusalCode::PrinterMissing, {"Kitchen"}}, "The printer Kitchen no longer exists",
         "الطابعة " + isolated("Kitchen") + " لم تعد موجودة"},
        {{RefusalCode::SupplierRequired}, "Please select a supplier", "Please select a supplier"},
        {{RefusalCode::DiscountAboveNet}, "Discount cannot exceed the net total", "لا يمكن أن يتجاوز الخصم صافي الإجمالي"},
        {{RefusalCode::CartLineQuantityNotPositive, {"3"}}, "Item 3: Quantity must be greater than zero",
         "Item " + isolated("3") + ": Quantity must be greater than zero"},
        {{RefusalCode::LinePriceNegative, {"2"}}, "Item 2: Price cannot be negative",
         "Item " + isolated("2") + ": Price cannot be negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english.toStdString());
        // An exact match, so full stops count as well: most sentences in this table end without
        // one, unlike those of the value rules.
        EXPECT_EQ(refusalText(c.refusal, RefusalTexts::english()), c.english);
        EXPECT_EQ(refusalText(c.refusal, RefusalTexts::arabic()), c.arabic);
        // The Arabic counterpart of "Not saved", likewise the same for each refusal in the table.
        EXPECT_EQ(refusalCard(c.refusal, RefusalTexts::arabic()).title, QStringLiteral("لم يتم الحفظ"));
    }
}

// The cart's own reasons read in the screen's language, Arabic included.
TEST(RefusalTextTest, TheCartsReasonsFollowTheLanguage)
{
    EXPECT_EQ(refusalText({RefusalCode::CartEmpty}, RefusalTexts::english()), QStringLiteral("No items in cart"));
    EXPECT_EQ(refusalText({RefusalCode::CartEmpty}, RefusalTexts::arabic()), QStringLiteral("لا توجد عناصر في السلة"));
    EXPECT_EQ(refusalText({RefusalCode::CartTotalNotPositive}, RefusalTexts::english()),
              QStringLiteral("Total price must be greater than zero"));
    // Sets the two languages against each other and not against a fixed sentence: the Arabic
    // wording may be edited freely as long as it does not become the English one.
    EXPECT_NE(refusalText({RefusalCode::CartTotalNotPositive}, RefusalTexts::arabic()),
              refusalText({RefusalCode::CartTotalNotPositive}, RefusalTexts::english()));
}

}  // namespace
}  // namespace korval::test
