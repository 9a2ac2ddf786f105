#pragma once
// Price previews (quotations): the save and list dialogs and what the sell screen says
// about them; the texts they share with purchase orders are with those. The failure
// contexts are English in both languages; "%1" takes the preview's number.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).

#define KORVAL_PRICE_PREVIEW_TEXTS(X) \
    X(previewSaveTitle, "Save Preview", "حفظ عرض السعر") \
    X(previewCustomer, "Customer", "عميل") \
    X(previewSavedFormat, "Price Preview %1 Saved successfully", "عرض سعر %1 تم الحفظ بنجاح") \
    X(previewListTitle, "Price Previews", "عروض الأسعار") \
    X(previewNoneFound, "No previews found", "لا توجد عروض أسعار") \
    X(previewDeleteTitle, "Delete Preview", "حذف عرض السعر") \
    X(previewDeleted, "Preview deleted successfully", "تم حذف عرض السعر بنجاح") \
    X(previewLoaded, "Preview loaded successfully", "تم تحميل عرض السعر بنجاح") \
    X(previewQuantityNotPositive, "Item quantity must be positive", "يجب أن تكون كمية الصنف موجبة") \
    X(sellFailedSavePreview, "Failed to save price preview", "Failed to save price preview") \
    X(sellFailedLoadPreview, "Failed to load price preview", "Failed to load price preview")
