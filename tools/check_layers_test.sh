#!/usr/bin/env bash
# The layering check on a small tree: the clean tree passes, each bad file alone makes it
# fail and is named, and a waiver covers its own file and rule only, and only while needed.
# usage: check_layers_test.sh CHECK_SCRIPT QT_HEADER_ROOT
set -uo pipefail

check="${1:?check script}"
qt_headers="${2:?Qt header root}"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$(dirname "$tree/$1")" && printf '%s\n' "$2" >"$tree/$1"; }

clean_tree() {
  rm -rf "${tree:?}"/*
  put korval_shared/models/item.h '#include <QString>
#include <QColor>
#include "korval_shared/utils/json.h"'
  put korval_shared/widgets/account_picker.cpp '#include <QComboBox>'
  put korval_pos/services/helpers/item_helper.cpp '#include "korval_pos/services/database_service.h"
static const char* kSql = "SELECT id FROM items WHERE name = ?";'
  put korval_pos/providers/data_guard.cpp '#include "korval_shared/l10n/text_table.h"
#include <QPainter>
auto m = QStringLiteral("Select an item");'
  put korval_pos/widgets/navigator.cpp '#include <QWidget>
#include "korval_pos/screens/home_screen.h"
#include "korval_pos/l10n/strings.h"
auto t = S::of().unknownError();
SqliteDatabase& db = services.stores.database;
// once read through database(), now handed in'
  put korval_pos/l10n/alert_text.h '#include "korval_shared/models/alert_entry.h"
#include "korval_pos/l10n/strings.h"'
  put korval_pos/screens/items_screen.cpp '#include <QTableView>
#include "korval_pos/services/helpers/item_helper.h"
auto a = QStringLiteral("Select an item");
auto b = QStringLiteral("Update the price, then set the unit");
// SELECT in a comment is no statement'
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

clean_tree
out=$("$check" "$tree" "$qt_headers" 2>&1) || fail "the clean tree is refused: $out"

# file | content
cases=(
  'korval_pos/services/notification_service.cpp|#include "korval_pos/widgets/navigator.h"'
  'korval_pos/services/sync/sync_service.cpp|#include "../../screens/home_screen.h"'
  'korval_pos/providers/app_provider.h|#include <QDialog>'
  'korval_shared/utils/expiry_alert_utils.cpp|  #  include <QtWidgets/QLabel>'
  'korval_shared/models/item.cpp|#include <QtWidgets>'
  'korval_pos/services/report_service.cpp|#include <QChartView>'
  'korval_shared/documents/invoice_80.cpp|#include "korval_pos/main_window.h"'
  'korval_pos/screens/items_screen.h|auto q = QStringLiteral("SELECT * FROM items");'
  'korval_pos/screens/settings/sync_settings.cpp|db.exec("UPDATE devices SET name = ?");'
  'korval_pos/screens/home_screen.cpp|auto q = R"(INSERT INTO items VALUES (1))";'
  'korval_pos/screens/users_screen.cpp|run("DELETE FROM users WHERE id = ?");'
  'korval_pos/screens/splash_screen.cpp|run("CREATE TABLE t (id TEXT)");'
  'korval_pos/widgets/list/list_table.cpp|auto q = QStringLiteral("SELECT name FROM users");'
  'korval_pos/widgets/users/user_form.cpp|#include "korval_pos/services/helpers/sql_filter.h"'
  'korval_pos/screens/sell_layouts/sell_screen.cpp|const auto open = Filter("status = ?", {"open"});'
  'korval_pos/screens/users/users_screen.cpp|auto& users = m_context.app->database().userHelper();'
  'korval_pos/widgets/catalogue/unit_form.cpp|auto& units = app().database ( ).unitHelper();'
  'korval_pos/widgets/sell/fee_picker_dialog.h|#include "korval_pos/services/database_service.h"'
  'korval_pos/screens/start/splash_screen.cpp|#include "../../services/database_service.h"'
  'korval_pos/services/helpers/catalogue/category_helper.cpp|category.name = QStringLiteral("الخدمات");'
  'korval_pos/services/printing/document_printer.h|// prints ج.س after the amount'
  'korval_pos/providers/data_guard.cpp|show(S::of().unknownError());'
  'korval_pos/services/printing/document_printer.cpp|const auto& t = shared::S::english();'
  'korval_pos/providers/checkout.cpp|label = SellTexts::of().payCash();'
  'korval_pos/services/alert_center.cpp|#include "korval_pos/l10n/alert_text.h"'
  'korval_pos/services/sync/sync_service.cpp|#include "../../l10n/strings.h"'
  'korval_pos/l10n/alert_text.h|#include "korval_pos/services/alert_stack.h"'
  'korval_pos/l10n/refusal_text.cpp|#include "korval_pos/providers/app_provider.h"'
  'korval_shared/l10n/text_table.h|#include "../../korval_pos/services/outcome.h"'
)
for c in "${cases[@]}"; do
  file="${c%%|*}"
  clean_tree
  put "$file" "${c#*|}"
  out=$("$check" "$tree" "$qt_headers" 2>&1)
  rc=$?
  [ $rc -eq 1 ] || fail "$file passed or broke (exit $rc): ${c#*|}"
  grep -q "^$file:" <<<"$out" || fail "$file is not named in: $out"
done

# A waiver lets its own file break its own rule; comments and blank lines are allowed.
clean_tree
put korval_pos/screens/users/users_screen.cpp 'auto& users = m_context.app->database().userHelper();'
put tools/check_layers_allow.txt '# moving
korval_pos/screens/users/users_screen.cpp:database
'
out=$("$check" "$tree" "$qt_headers" 2>&1) || fail "a waived breach is refused: $out"

# It waives neither another rule of that file nor another file.
put korval_pos/screens/users/users_screen.cpp 'auto& users = m_context.app->database().userHelper();
#include "korval_pos/services/database_service.h"'
put korval_pos/services/alert_center.cpp '#include "korval_pos/l10n/alert_text.h"'
put tools/check_layers_allow.txt 'korval_pos/screens/users/users_screen.cpp:database
korval_pos/services/alert_center.cpp:database'
out=$("$check" "$tree" "$qt_headers" 2>&1) && fail "a waiver for another rule covers a breach"
grep -q "^korval_pos/services/alert_center.cpp:1:" <<<"$out" || fail "the unwaived rule is not named in: $out"
grep -q "^korval_pos/screens/users/users_screen.cpp:" <<<"$out" && fail "a waived file is named in: $out"

# A waiver no file needs fails, so the list only shrinks.
clean_tree
put tools/check_layers_allow.txt 'korval_pos/widgets/navigator.cpp:database'
out=$("$check" "$tree" "$qt_headers" 2>&1) && fail "a waiver no file needs passes"
grep -q "korval_pos/widgets/navigator.cpp:database holds now" <<<"$out" || fail "the needless waiver is not named in: $out"

out=$("$check" "$tree/missing" "$qt_headers" 2>&1) && fail "an empty tree passes"

[ $failures -eq 0 ] && echo "the layering check holds on every case"
exit $((failures > 0))
