#!/usr/bin/env bash
# The layering check on a small tree: the clean tree passes, and each bad file alone
# makes it fail and is named.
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
  put korval_pos/providers/data_guard.cpp '#include "korval_pos/l10n/strings.h"
#include <QPainter>'
  put korval_pos/widgets/navigator.cpp '#include <QWidget>
#include "korval_pos/screens/home_screen.h"'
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

out=$("$check" "$tree/missing" "$qt_headers" 2>&1) && fail "an empty tree passes"

[ $failures -eq 0 ] && echo "the layering check holds on every case"
exit $((failures > 0))
