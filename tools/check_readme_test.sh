#!/usr/bin/env bash
# The README check on a small tree: a list that names only what is missing passes; a
# route, or a screen or page by its title, in English or Arabic, makes it fail and is named.
# usage: check_readme_test.sh CHECK_SCRIPT
set -uo pipefail

check="${1:?check script}"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() { mkdir -p "$(dirname "$tree/$1")" && printf '%s\n' "$2" >"$tree/$1"; }

routes=""
rows=""
for name in home sell buy sales purchases users units products services categories; do
  routes+="    table.add({QStringLiteral(\"/$name\"), Gate::Roles, {QStringLiteral(\"$name\")}, [] { return ModuleTexts::of().module_$name(); }, screenPage<X>});
"
  rows+="    X(module_$name, \"Title $name\", \"عنوان $name\") \\
"
done
put korval_pos/screens/shop/shop_routes.cpp "void addShopRoutes(RouteTable& table)
{
$routes    table.add({QStringLiteral(\"/finance\"), Gate::Roles, {QStringLiteral(\"suppliers\")}, [] { return ModuleTexts::of().moduleFinance(); },
               [](AppContext& c, const ShellServices& s, const QString&, const QVariant&) -> RoutePage* {
                   return new FinanceScreen(c, s);
               }});
    table.add({QStringLiteral(\"/finance-reports\"), Gate::Roles, {QStringLiteral(\"reports\")}, [] { return ModuleTexts::of().moduleFinanceReports(); }, screenPage<Y>});
}"
put korval_pos/screens/settings/settings_screen.cpp 'QStringList SettingsScreen::entryLabels() const
{
    const SettingsTexts& s = SettingsTexts::of();
    return {s.deviceInfo(), s.posServer()};
}'
put korval_pos/screens/finance/finance_centre_screen.cpp 'std::vector<SidebarItem> financeItems()
{
    const FinanceTexts& s = FinanceTexts::of();
    return {{QStringLiteral("P"), s.financeProduction()}};
}'
put korval_pos/l10n/module_texts.h "#define KORVAL_MODULE_TEXTS(X) \\
$rows    X(moduleFinance, \"Finance\", \"المالية\") \\
    X(moduleFinanceReports, \\
      \"Finance Reports\", \"التقارير المالية\")"
put korval_pos/l10n/settings_texts.h '#define KORVAL_SETTINGS_TEXTS(X) \
    X(deviceInfo, "Device Info", "معلومات الجهاز") \
    X(posServer, "POS Server", "خادم نقاط البيع") \
    X(unusedTitle, "Fixed Assets", "الأصول الثابتة")'
put korval_pos/l10n/finance_texts.h '#define KORVAL_FINANCE_TEXTS(X) \
    X(financeProduction, "Production", "الإنتاج")'

readme() {
  put README.md "# Shop

## What it does not do

$1

## Licence

The POS Server page and /finance are fine to name here."
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

clean='- Purchase VAT is not tracked.
- The finance reports are read on screen only; they are not printed.
- Fixed assets are not kept: the screen says "coming soon" (no such route here).
- The cloud is a stand-in (`tools/cloud/`, not /finance-like/finance.js).'
readme "$clean"
out=$("$check" "$tree" 2>&1) || fail "a list of what is missing is refused: $out"

# list item | what the check names
cases=(
  '- No finance screens yet.|screen "Finance"'
  '- No Finance Reports screen yet.|screen "Finance Reports"'
  '- The POS Server page is not built.|screen "POS Server"'
  '- No production
  pages yet.|screen "Production"'
  '- صفحة خادم نقاط البيع page missing.|screen "خادم نقاط البيع"'
  '- "/finance" opens a page that names itself.|route /finance'
  '- `/finance-reports` is not built.|route /finance-reports'
  '- Selling (/sell) is missing.|route /sell'
)
for c in "${cases[@]}"; do
  item="${c%%|*}"
  named="${c#*|}"
  readme "$clean
$item"
  if out=$("$check" "$tree" 2>&1); then
    fail "not refused: $item"
  elif ! grep -qF -- "$named" <<<"$out"; then
    fail "$item: refused without naming $named: $out"
  fi
done

# A route table or texts it cannot read is an error, never a pass.
readme "$clean"
rm "$tree/korval_pos/screens/shop/shop_routes.cpp"
"$check" "$tree" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a tree without routes is not an error"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "README check: clean list passes, ${#cases[@]} cases refused and named"
