#pragma once
// The application's user texts, one implementation per language. Views ask S::of()
// for the active language's texts. Each area keeps its texts in its own table,
// l10n/<area>_texts.h; nothing else in the application holds a user text.
#include "korval_pos/l10n/alert_texts.h"
#include "korval_pos/l10n/account_form_texts.h"
#include "korval_pos/l10n/buy_cart_texts.h"
#include "korval_pos/l10n/buy_texts.h"
#include "korval_pos/l10n/cart_texts.h"
#include "korval_pos/l10n/catalogue_texts.h"
#include "korval_pos/l10n/checkout_texts.h"
#include "korval_pos/l10n/common_texts.h"
#include "korval_pos/l10n/home_texts.h"
#include "korval_pos/l10n/kit_texts.h"
#include "korval_pos/l10n/line_edit_texts.h"
#include "korval_pos/l10n/number_field_texts.h"
#include "korval_pos/l10n/payment_texts.h"
#include "korval_pos/l10n/price_preview_texts.h"
#include "korval_pos/l10n/printing_texts.h"
#include "korval_pos/l10n/purchase_order_texts.h"
#include "korval_pos/l10n/product_search_texts.h"
#include "korval_pos/l10n/products_texts.h"
#include "korval_pos/l10n/purchases_texts.h"
#include "korval_pos/l10n/refusal_texts.h"
#include "korval_pos/l10n/restaurant_bar_texts.h"
#include "korval_pos/l10n/returns_texts.h"
#include "korval_pos/l10n/sales_list_texts.h"
#include "korval_pos/l10n/search_dialog_texts.h"
#include "korval_pos/l10n/sell_texts.h"
#include "korval_pos/l10n/settings_texts.h"
#include "korval_pos/l10n/shell_texts.h"
#include "korval_pos/l10n/start_texts.h"
#include "korval_pos/l10n/stock_texts.h"
#include "korval_pos/l10n/sync_texts.h"
#include "korval_pos/l10n/tables_texts.h"
#include "korval_pos/l10n/users_texts.h"
#include "korval_shared/l10n/text_table.h"

#include <QString>

#define KORVAL_POS_TEXTS(X) \
    KORVAL_COMMON_TEXTS(X) \
    KORVAL_SHELL_TEXTS(X) \
    KORVAL_START_TEXTS(X) \
    KORVAL_HOME_TEXTS(X) \
    KORVAL_KIT_TEXTS(X) \
    KORVAL_USERS_TEXTS(X) \
    KORVAL_SETTINGS_TEXTS(X) \
    KORVAL_SYNC_TEXTS(X) \
    KORVAL_PRINTING_TEXTS(X) \
    KORVAL_BUY_TEXTS(X) \
    KORVAL_BUY_CART_TEXTS(X) \
    KORVAL_ALERT_TEXTS(X) \
    KORVAL_STOCK_TEXTS(X) \
    KORVAL_PRODUCT_SEARCH_TEXTS(X) \
    KORVAL_PRODUCTS_TEXTS(X) \
    KORVAL_CART_TEXTS(X) \
    KORVAL_ACCOUNT_FORM_TEXTS(X) \
    KORVAL_SELL_TEXTS(X) \
    KORVAL_CATALOGUE_TEXTS(X) \
    KORVAL_REFUSAL_TEXTS(X) \
    KORVAL_SEARCH_DIALOG_TEXTS(X) \
    KORVAL_LINE_EDIT_TEXTS(X) \
    KORVAL_NUMBER_FIELD_TEXTS(X) \
    KORVAL_CHECKOUT_TEXTS(X) \
    KORVAL_PAYMENT_TEXTS(X) \
    KORVAL_RESTAURANT_BAR_TEXTS(X) \
    KORVAL_PRICE_PREVIEW_TEXTS(X) \
    KORVAL_PURCHASE_ORDER_TEXTS(X) \
    KORVAL_TABLES_TEXTS(X) \
    KORVAL_RETURNS_TEXTS(X) \
    KORVAL_SALES_LIST_TEXTS(X) \
    KORVAL_PURCHASES_TEXTS(X)

namespace korval {

class S {
public:
    virtual ~S() = default;

    // The active language's texts: Arabic while the view is Arabic, English otherwise
    // (also before the first view exists).
    static const S& of();
    static const S& english();
    static const S& arabic();

    virtual QString localeName() const = 0;  // "en" or "ar"
    bool isEnglish() const { return localeName() == QLatin1String("en"); }

    KORVAL_POS_TEXTS(KORVAL_DECLARE_TEXT)

    // "<label> copied to clipboard" / "تم نسخ <label> إلى الحافظة"
    QString copiedToClipboard(const QString& label) const { return copiedToClipboardFormat().arg(label); }
    QString sellItemNotFound(const QString& code) const { return sellItemNotFoundFormat().arg(code); }
    QString tabCloseBound(const QString& table) const { return tabCloseBoundFormat().arg(table); }
    QString addOnsSelected(int count) const { return addOnsSelectedFormat().arg(count); }
    QString previewSaved(const QString& number) const { return previewSavedFormat().arg(number); }
    QString orderSaved(const QString& number) const { return orderSavedFormat().arg(number); }
    QString editorBelowMinimumPrice(const QString& minimum) const { return editorBelowMinimumPriceFormat().arg(minimum); }
    // A login refused without checking, while repeated failures keep the user waiting.
    QString tryAgainIn(int seconds) const { return tryAgainInFormat().arg(seconds); }
    // Counts and page numbers as this language writes them: Arabic-Indic in Arabic.
    QString countDigits(long long n) const;
    // "26 movements" / "٢٦ حركة", "Page 1 of 2" / "صفحة ١ من ٢": Arabic counts in Arabic-Indic digits.
    QString stockMovementCount(long long n) const;
    QString stockPageOf(int page, int pages) const;
    // The cloud refuses this version's uploads; an empty version: the cloud named none.
    QString clientTooOld(const QString& minVersion) const
    {
        return clientTooOldFormat().arg(minVersion.isEmpty() ? latestVersion() : minVersion);
    }
};

class SEn final : public S {
public:
    QString localeName() const override { return QStringLiteral("en"); }
    KORVAL_POS_TEXTS(KORVAL_ENGLISH_TEXT)
};

class SAr final : public S {
public:
    QString localeName() const override { return QStringLiteral("ar"); }
    KORVAL_POS_TEXTS(KORVAL_ARABIC_TEXT)
};

}  // namespace korval
