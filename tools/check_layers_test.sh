#!/usr/bin/env bash
# The layering check on a small tree: the clean tree passes, each bad file alone makes it
# fail and is named under its rule.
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
  put korval_pos/providers/app_provider.cpp '#include "korval_shared/l10n/active_language.h"
#include <QPainter>
auto m = QStringLiteral("Select an item");
// words nothing: the views say it in their language'
  put korval_pos/widgets/navigator.cpp '#include <QWidget>
#include "korval_pos/widgets/shell/page.h"
#include "korval_pos/l10n/common_texts.h"
auto t = CommonTexts::of().unknownError();
SqliteDatabase& db = services.stores.database;
// once read through database(), now handed in'
  put korval_pos/l10n/alert_text.h '#include "korval_shared/models/alert_entry.h"
#include "korval_pos/l10n/shell_texts.h"'
  put korval_pos/screens/items_screen.cpp '#include <QTableView>
#include "korval_pos/services/helpers/item_helper.h"
#include "korval_pos/providers/app_provider.h"
#include "korval_pos/screens/settings/settings_page.h"
#include "korval_pos/widgets/settings/settings_switch.h"
auto a = QStringLiteral("Select an item");
auto b = QStringLiteral("Update the price, then set the unit");
// SELECT in a comment is no statement'
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

clean_tree
out=$("$check" "$tree" "$qt_headers" 2>&1) || fail "the clean tree is refused: $out"

# file | what the check says of it | content
cases=(
  'korval_pos/services/notification_service.cpp|includes a view|#include "korval_pos/widgets/navigator.h"'
  'korval_pos/services/sync/sync_service.cpp|includes a view|#include "../../screens/home_screen.h"'
  'korval_pos/providers/app_provider.h|includes a view|#include <QDialog>'
  'korval_shared/utils/expiry_alert_utils.cpp|includes a view|  #  include <QtWidgets/QLabel>'
  'korval_shared/models/item.cpp|includes a view|#include <QtWidgets>'
  'korval_pos/services/report_service.cpp|includes a view|#include <QChartView>'
  'korval_shared/documents/invoice_80.cpp|includes a view|#include "korval_pos/main_window.h"'
  'korval_pos/screens/items_screen.h|SQL in a view|auto q = QStringLiteral("SELECT * FROM items");'
  'korval_pos/screens/settings/sync_settings.cpp|SQL in a view|db.exec("UPDATE devices SET name = ?");'
  'korval_pos/screens/home_screen.cpp|SQL in a view|auto q = R"(INSERT INTO items VALUES (1))";'
  'korval_pos/screens/users_screen.cpp|SQL in a view|run("DELETE FROM users WHERE id = ?");'
  'korval_pos/screens/splash_screen.cpp|SQL in a view|run("CREATE TABLE t (id TEXT)");'
  'korval_pos/widgets/list/list_table.cpp|SQL in a view|auto q = QStringLiteral("SELECT name FROM users");'
  'korval_pos/widgets/users/user_form.cpp|SQL in a view|#include "korval_pos/services/helpers/sql_filter.h"'
  'korval_pos/screens/sell_layouts/sell_screen.cpp|SQL in a view|const auto open = Filter("status = ?", {"open"});'
  'korval_pos/screens/users/users_screen.cpp|(database)|auto& users = m_context.app->database().userHelper();'
  'korval_pos/widgets/catalogue/unit_form.cpp|(database)|auto& units = app().database ( ).unitHelper();'
  'korval_pos/widgets/sell/fee_picker_dialog.h|(database)|#include "korval_pos/services/database_service.h"'
  'korval_pos/screens/start/splash_screen.cpp|(database)|#include "../../services/database_service.h"'
  'korval_pos/services/helpers/catalogue/category_helper.cpp|(user-text)|category.name = QStringLiteral("الخدمات");'
  'korval_pos/services/printing/document_printer.h|(user-text)|// prints ج.س after the amount'
  'korval_pos/providers/open_order_saver.cpp|(user-text)|show(S::of().unknownError());'
  'korval_pos/services/printing/document_printer.cpp|(user-text)|const auto& t = shared::S::english();'
  'korval_pos/providers/checkout.cpp|(user-text)|label = SellTexts::of().payCash();'
  'korval_pos/services/alert_center.cpp|(texts-include)|#include "korval_pos/l10n/alert_text.h"'
  'korval_pos/services/sync/sync_service.cpp|(texts-include)|#include "../../l10n/common_texts.h"'
  'korval_pos/providers/sell_tabs_provider.h|(texts-include)|  #  include <korval_pos/l10n/sell_texts.h>'
  'korval_pos/l10n/alert_text.h|(store-header)|#include "korval_pos/services/alert_stack.h"'
  'korval_pos/l10n/refusal_text.cpp|(store-header)|#include "korval_pos/providers/app_provider.h"'
  'korval_shared/l10n/text_table.h|(store-header)|#include "../../korval_pos/services/outcome.h"'
  'korval_pos/services/lan/scale_sync_service.h|(services-up)|#include "korval_pos/providers/scale_push.h"'
  'korval_pos/services/sync/sync_service.cpp|(services-up)|  #  include "../../providers/app_provider.h"'
  'korval_shared/models/device.cpp|(services-up)|#include <korval_pos/providers/app_provider.h>'
  'korval_pos/widgets/scales/scale_devices_dialog.cpp|(widgets-up)|#include "korval_pos/screens/settings/settings_switch.h"'
  'korval_pos/widgets/shell/title_bar.h|(widgets-up)|#include "../../screens/home_screen.h"'
)
for c in "${cases[@]}"; do
  file="${c%%|*}"
  rest="${c#*|}"
  said="${rest%%|*}"
  content="${rest#*|}"
  clean_tree
  put "$file" "$content"
  out=$("$check" "$tree" "$qt_headers" 2>&1)
  rc=$?
  [ $rc -eq 1 ] || fail "$file passed or broke (exit $rc): $content"
  grep "^$file:" <<<"$out" | grep -qF "$said" || fail "$file is not named for \"$said\" in: $out"
done

out=$("$check" "$tree/missing" "$qt_headers" 2>&1) && fail "an empty tree passes"

[ $failures -eq 0 ] && echo "the layering check holds on every case"
exit $((failures > 0))
