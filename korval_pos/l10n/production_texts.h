/*
 * Provides the wording for switching the cost-accounting module on and off and for reporting how
 * its reserved accounts were set up. The rows sit in a table of their own, which an area macro
 * passes on to the class. Set-up results are worded piece by piece, with separate rows for
 * accounts created, archived, restored, skipped or failed, so a report can be put together from
 * those that apply.
 */
#pragma once
// Production: the cost-accounting page, and the production screens below.
// Rows: name, English, Arabic (see korval_shared/l10n/text_table.h).
#include "korval_pos/l10n/common_texts.h"

// seedArchivedFormat starts in lower case, and in Arabic with "and", because it continues
// seedCreatedFormat: 4 created and 2 archived give "Created 4 accounts" and "archived 2 old
// accounts". seedReservedNumbers begins with a space so that it can follow other text directly.
// The reserved account numbers are written out both there and in costAccountingOnNote, in each
// language, so a change to them must reach all four texts. Long texts are split into adjacent
// literals that join without a gap, so each piece needs its own space at the break.
#define KORVAL_COST_ACCOUNTING_TEXTS(X) \
    X(costAccountingTitle, "Cost accounting", "محاسبة التكاليف") \
    X(costAccountingSubtitle, "Manufacturing module — cost centres, bills of materials and production orders.", \
      "وحدة التصنيع — مراكز التكلفة، قوائم المواد، وأوامر الإنتاج.") \
    X(costAccountingOn, "The module is on", "الوحدة مفعّلة") \
    X(costAccountingOff, "The module is off", "الوحدة غير مفعّلة") \
    X(costAccountingOnNote, \
      "The «Production» tab shows in the finance centre, and production entries post work in progress / finished " \
      "goods to the reserved accounts (1241 / 1242 / 547 / 548). The accounting of sales and purchases does not change.", \
      "يظهر تبويب «الإنتاج» في مركز المالية، وتُسجَّل قيود الإنتاج تحت التشغيل / الإنتاج التام على الحسابات المحجوزة " \
      "(1241 / 1242 / 547 / 548). المحاسبة الحالية للمبيعات والمشتريات لا تتغيّر.") \
    X(costAccountingOffNote, \
      "Switching on shows the «Production» tab and creates the reserved accounts. Switching off keeps every recorded " \
      "balance and all master data; the module can be switched on again later without losing data.", \
      "عند التفعيل، يظهر تبويب «الإنتاج» وتُنشأ الحسابات المحجوزة تلقائيًا. الإيقاف يحافظ على كل الأرصدة المُسجَّلة " \
      "والبيانات الرئيسية، ويمكن إعادة التفعيل لاحقًا دون فقد بيانات.") \
    X(costAccountingSaveFailed, "Saving the setting failed. Try again.", "فشل حفظ الإعداد. حاول مرة أخرى.") \
    X(costAccountingSeedFailed, "Creating the reserved accounts failed: ", "فشل إنشاء الحسابات المحجوزة: ") \
    X(reservedAccountsReady, "The reserved accounts are already in place", "الحسابات المحجوزة جاهزة بالفعل") \
    X(seedWarningsTitle, "Warnings while creating the accounts:", "تنبيهات أثناء إنشاء الحسابات:") \
    /* %1 the account number, %2 its balance */ \
    X(seedSkippedWithBalanceFormat, \
      "Account %1 was skipped because it carries a balance (%2) — it must be reassigned by hand.", \
      "تم تخطي الحساب %1 لأنه يحمل رصيداً (%2) — يلزم إعادة تخصيصه يدويًا.") \
    /* %1 the account number, %2 its name, %3 the parent's number */ \
    X(seedCreateFailedFormat, "Creating account %1 (%2) failed — check that the parent account %3 exists.", \
      "فشل إنشاء الحساب %1 (%2) — تحقّق من وجود الحساب الأب رقم %3.") \
    X(seedCreatedFormat, "Created %1 accounts", "تم إنشاء %1 حساب") \
    X(seedArchivedFormat, "archived %1 old accounts", "وأُرشِفت %1 حسابات قديمة") \
    X(seedRestoredFormat, "Restored account %1", "أُعيد تفعيل الحساب %1") \
    X(seedReservedNumbers, " (1241 / 1242 / 547 / 548)", " (1241 / 1242 / 547 / 548)")

// Passes X straight on to the cost-accounting table. The class below and the source file name only
// this macro, so another table can join the area by being added here, provided its row names do
// not repeat existing ones.
#define KORVAL_PRODUCTION_AREA_TEXTS(X) KORVAL_COST_ACCOUNTING_TEXTS(X)

namespace korval {

class ProductionTexts : public CommonTexts {
public:
    KORVAL_TEXT_ACCESS(ProductionTexts)
    KORVAL_PRODUCTION_AREA_TEXTS(KORVAL_DECLARE_TEXT)
};

}  // namespace korval
