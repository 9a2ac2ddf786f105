/*
 * Holds the sell area's wording as macro tables and turns them into the methods of one class. A
 * row goes through whatever macro is passed as X, so one table serves both the declarations here
 * and the KORVAL_TEXT_CLASSES line in the .cpp. The area table joins the local rows to six tables
 * from the included headers, and SellTexts declares them all on top of what it inherits from
 * CommonTexts. Four small methods then fill the %1 of a format row with a value.
 */
#pragma once
// The sell screen: its frame, the cart table, the tab bar, the unit choice, the action
// bar and the shortcut legend. A few texts are English in both languages by design (the
// failure contexts, the no-tab hint, parts of the legend); "%1" takes an argument.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/cart_texts.h"
#include "korval_pos/l10n/payment_texts.h"
#include "korval_pos/l10n/restaurant_bar_texts.h"
#include "korval_pos/l10n/product_search_texts.h"
#include "korval_pos/l10n/line_edit_texts.h"
#include "korval_pos/l10n/search_dialog_texts.h"

#define KORVAL_SELL_TEXTS(X) \
    X(sellNoActiveTab, "No Active Tab", "لا توجد علامة تبويب نشطة") \
    X(sellCreateTabHint, "Create a new tab to start selling", "Create a new tab to start selling") \
    X(sellItemNotFoundFormat, "Item not found for barcode: %1", "لم يتم العثور على عنصر للباركود: %1") \
    X(sellNoActiveTabOrLocked, "No active tab or tab is locked", "No active tab or tab is locked") \
    X(sellItemHasNoUnits, "Item has no units configured", "العنصر لا يحتوي على وحدات مهيأة") \
    X(sellFailedInitialize, "Failed to initialize screen", "Failed to initialize screen") \
    X(sellFailedLoadCategories, "Failed to load categories", "Failed to load categories") \
    X(sellFailedLoadAddOns, "Failed to load additive items", "Failed to load additive items") \
    X(sellFailedBarcode, "Failed to process barcode", "Failed to process barcode") \
    X(sellFailedAddItem, "Failed to add item", "Failed to add item") \
    X(sellFailedAddScaleItem, "Failed to add scale item", "Failed to add scale item") \
    X(sellFailedSearchService, "Failed to search service", "Failed to search service") \
    X(sellFailedAddService, "Failed to add service", "Failed to add service") \
    X(sellMaxTabs, "Maximum number of tabs (10) reached", "Maximum number of tabs (10) reached") \
    X(payCash, "Cash", "نقدي") \
    X(payDeposit, "Deposit", "دفع إلكتروني") \
    X(payDual, "Dual", "مزدوج") \
    X(payDelayed, "Delayed", "مؤجل") \
    X(sellSearchServices, "Search Services", "البحث عن الخدمات") \
    X(sellPricePreview, "Price Preview", "عرض سعر") \
    X(sellReset, "Reset", "إعادة ضبط") \
    X(legendTitle, "Keyboard shortcuts", "Keyboard shortcuts") \
    X(legendPaymentMethod, "Payment Method", "طريقة الدفع") \
    X(legendActions, "Actions", "الخيارات") \
    X(legendServices, "Services", "الخدمات") \
    X(legendSearch, "Search...", "بحث...") \
    X(legendShowLegend, "Show this legend", "Show this legend") \
    X(legendAddItem, "Add Item", "أضف منتج") \
    X(legendEscToClose, "Esc to close", "Esc to close") \
    X(cartProduct, "Product", "المنتج") \
    X(cartQuantity, "Quantity", "كمية") \
    X(cartPrice, "Price", "السعر") \
    X(cartTotal, "Total", "الإجمالي") \
    X(cartEmptyTitle, "Start scanning or picking a product", "ابدأ بمسح أو اختيار منتج") \
    X(cartEmptyHint, "Items you add will appear here", "المنتجات التي تضيفها ستظهر هنا") \
    X(cartAddOns, "إضافات", "إضافات") \
    X(tabNewSession, "New Session", "جلسة جديدة") \
    X(tabCloseTitle, "Close tab", "إغلاق علامة التبويب") \
    X(tabCloseBoundFormat, "This tab holds the open order of table %1. Close the tab? The order stays saved for the table.", \
      "تحمل علامة التبويب هذه الطلب المفتوح للطاولة %1. هل تريد إغلاقها؟ يبقى الطلب محفوظاً للطاولة.") \
    X(tabCloseConfirm, "Close", "إغلاق") \
    X(cartResetTitle, "Empty the cart", "تفريغ السلة") \
    X(cartResetQuestion, "Remove every line of this cart?", "هل تريد حذف جميع أسطر هذه السلة؟") \
    X(cartResetConfirm, "Empty", "تفريغ") \
    X(unitSelectTitle, "Select Unit", "اختر الوحدة") \
    X(unitAvailable, "Available Units", "الوحدات المتاحة") \
    X(unitSelectedBadge, "selected", "تم اختياره") \
    X(unitSummary, "Summary", "الملخص") \
    X(unitUnits, "Units", "الوحدات") \
    X(unitPrice, "Price", "السعر") \
    X(unitConfirm, "Confirm", "تأكيد")

// Passes the same X to each table, so a table added here reaches the class and the .cpp together.
// The rows become members of one class, so a name may stand in just one of the seven tables. The
// included headers have to come before the place where this macro is expanded, not before its
// definition.
#define KORVAL_SELL_AREA_TEXTS(X) \
    KORVAL_SELL_TEXTS(X) \
    KORVAL_CART_TEXTS(X) \
    KORVAL_PAYMENT_TEXTS(X) \
    KORVAL_RESTAURANT_BAR_TEXTS(X) \
    KORVAL_PRODUCT_SEARCH_TEXTS(X) \
    KORVAL_LINE_EDIT_TEXTS(X) \
    KORVAL_SEARCH_DIALOG_TEXTS(X)

namespace korval {

class SellTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(SellTexts)
    KORVAL_SELL_AREA_TEXTS(KORVAL_DECLARE_TEXT)

    QString sellItemNotFound(const QString& code) const { return sellItemNotFoundFormat().arg(code); }
    // A single arg call puts the table in, so a percent sign in its name is left alone. For table
    // 5 the English text starts "This tab holds the open order of table 5."
    QString tabCloseBound(const QString& table) const { return tabCloseBoundFormat().arg(table); }
    // The format is not a row of KORVAL_SELL_TEXTS but comes with an included header. The count
    // goes in as plain digits, and the words around it are the same for 1 as for 5.
    QString addOnsSelected(int count) const { return addOnsSelectedFormat().arg(count); }
    // Takes the price as text, so its decimals and currency are the caller's choice; nothing is
    // rounded or formatted here.
    QString editorBelowMinimumPrice(const QString& minimum) const { return editorBelowMinimumPriceFormat().arg(minimum); }
};

}  // namespace korval
