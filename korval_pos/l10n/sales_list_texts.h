#pragma once
// The saved sale documents and the shifts: the sales list and the shifts list.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_SALES_LIST_TEXTS(X) \
    X(salesAllTypes, "All Types", "جميع الأنواع") \
    X(salesTypeReturn, "Return", "مرتجع") \
    X(salesTypeCreditNote, "Credit Note", "إشعار دائن") \
    X(salesTypeDebitNote, "Debit Note", "إشعار مدين") \
    X(salesHighestAmount, "Highest Amount", "أعلى مبلغ") \
    X(salesLowestAmount, "Lowest Amount", "أدنى مبلغ") \
    X(salesInvoiceNoColumn, "Invoice No", "رقم الفاتورة") \
    X(salesCustomerColumn, "Customer", "عميل") \
    X(salesPaymentColumn, "Payment Method", "طريقة الدفع") \
    X(salesFinancialColumn, "Financial", "مالي") \
    X(salesNoneFound, "No Sales found", "لم يتم العثور على مبيعات") \
    X(salesCashCustomer, "Cash Customer", "عميل نقدي") \
    X(salesTotalPrefix, "Total : ", "الإجمالي : ") \
    X(salesTaxPrefix, "Tax : ", "الضريبة : ") \
    X(salesDiscountPrefix, "Discount: ", "تخفيض: ") \
    X(salesInvoiceOptions, "Invoice Options", "خيارات الفاتورة") \
    X(salesViewInvoice, "View Invoice", "عرض الفاتورة") \
    X(salesNoEditRight, "Needs the right to edit sales", "يتطلب صلاحية تعديل المبيعات") \
    X(errorGenerating, "Error generating", "خطأ في إنشاء البيانات") \
    X(shiftsTotal, "Total Sessions", "إجمالي الجلسات") \
    X(shiftsActive, "Active Sessions", "الجلسات النشطة") \
    X(shiftsCompleted, "Completed", "مكتمل") \
    X(shiftsCurrentPage, "Current Page", "الصفحة الحالية") \
    X(shiftActive, "Active", "نشط") \
    X(shiftCompleted, "Completed", "مكتمل") \
    X(shiftInProgress, "In Progress", "قيد التقدم") \
    X(shiftsNoneFound, "No sessions found", "لم يتم العثور على جلسات") \
    X(shiftsNoneFoundHint, "Try adjusting your search criteria", "جرّب تعديل معايير البحث") \
    X(shiftsNoneYet, "No work sessions yet", "لا توجد جلسات عمل بعد") \
    X(shiftsNoneYetHint, "Sessions will appear here when users start working", "ستظهر الجلسات هنا عندما يبدأ المستخدمون العمل") \
    X(shiftsStartedColumn, "Started", "البداية") \
    X(shiftsEndedColumn, "Ended", "النهاية") \
    X(shiftsViewReport, "View Report", "عرض التقرير") \
    /* %1 first, %2 last, %3 all */ \
    X(shiftsShowingFormat, "Showing %1-%2 of %3 sessions", "عرض %1-%2 من %3 جلسة") \
    /* %1 whole hours, %2 minutes */ \
    X(shiftElapsedFormat, "%1h %2m", "%1س %2د")
