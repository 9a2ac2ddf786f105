#!/usr/bin/env bash
# Fails when the README's "What it does not do" list names something the application has:
#   - a route of the route table (screens/<area>/<area>_routes.cpp), such as "/finance";
#   - a screen or page by its title followed by "screen(s)" or "page(s)" ("no POS Server
#     page"): the titles of the routes, of the settings pages and of the finance centre's
#     pages, read from the texts tables, English and Arabic.
# So the list cannot go on promising what has since been built.
# usage: check_readme.sh SOURCE_ROOT
set -euo pipefail

root="${1:?source root}"
root="${root%/}"
readme="$root/README.md"
[ -f "$readme" ] || { echo "no README.md under $root" >&2; exit 2; }

section=$(awk '/^## What it does not do/ { inside = 1; next } inside && /^## / { exit } inside' "$readme")
if [ -z "$(tr -d '[:space:]' <<<"$section")" ]; then
  echo "README.md has no \"What it does not do\" section" >&2
  exit 2
fi

shopt -s nullglob
route_files=("$root"/korval_pos/screens/*/*_routes.cpp)
[ ${#route_files[@]} -gt 0 ] || { echo "no route files under $root/korval_pos/screens" >&2; exit 2; }
# One route entry a line: table.add({QStringLiteral("/name"), …, [] { return XTexts::of().title(); }, …
entries=$(cat "${route_files[@]}" | tr '\n' ' ' | grep -oE 'table\.add\(\{QStringLiteral\("/[^"]*"\)[^}]*\}[^}]*\}' || true)
routes=$(grep -oE '^table\.add\(\{QStringLiteral\("/[^"]*"' <<<"$entries" | sed -E 's/.*"(\/[^"]*)"/\1/' | sort -u)
if [ "$(grep -c . <<<"$routes")" -lt 10 ]; then
  echo "the route table was not found in ${route_files[*]}" >&2
  exit 2
fi

# The texts' getters that title a screen or page.
getters=$(
  grep -oE 'Texts::of\(\)\.[A-Za-z0-9_]+\(\)' <<<"$entries" | sed -E 's/.*\.([A-Za-z0-9_]+)\(\)/\1/'
  for f in "$root/korval_pos/screens/settings/settings_screen.cpp" "$root/korval_pos/screens/finance/finance_centre_screen.cpp"; do
    [ -f "$f" ] || continue
    # The sidebar entries: entryLabels() of the settings, financeItems() of the finance centre.
    awk '/entryLabels\(\) const|financeItems\(\)/ { inside = 1 } inside { print } inside && /^}/ { inside = 0 }' "$f" |
      grep -oE '\bs\.[A-Za-z0-9_]+\(\)' | sed -E 's/^s\.([A-Za-z0-9_]+)\(\)/\1/'
  done
)
getters=$(sort -u <<<"$getters" | grep . || true)

# Rows X(name, "English", "Arabic"), continued lines joined.
rows=$(cat "$root"/korval_pos/l10n/*.h | sed -e ':a' -e '/\\$/N; s/\\\n//; ta' | tr -s ' ')
titles=$(
  while read -r getter; do
    [ -n "$getter" ] || continue
    grep -oE "X\($getter, *\"[^\"]*\", *\"[^\"]*\"\)" <<<"$rows" | sed -E 's/^X\([^,]*, *"([^"]*)", *"([^"]*)"\)$/\1\n\2/'
  done <<<"$getters" | grep . | sort -u
)
if [ "$(grep -c . <<<"$titles")" -lt 10 ]; then
  echo "the screens' titles were not found in the texts tables" >&2
  exit 2
fi

found=()
while read -r route; do
  # The route as a word of its own: "/finance" is not "/finance-reports" nor "tools/finance".
  if grep -qE "(^|[^A-Za-z0-9_/.-])${route//./\\.}([^A-Za-z0-9_/-]|$)" <<<"$section"; then
    found+=("route $route")
  fi
done <<<"$routes"
flat=$(tr '\n' ' ' <<<"$section" | tr -s ' ' | tr '[:upper:]' '[:lower:]')
while read -r title; do
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$title")
  for word in screen screens page pages; do
    if grep -qF -- "$lower $word" <<<"$flat"; then
      found+=("screen \"$title\" (\"$title $word\")")
      break
    fi
  done
done <<<"$titles"

if [ ${#found[@]} -gt 0 ]; then
  echo "README.md, \"What it does not do\", names what the application has:"
  printf '  %s\n' "${found[@]}"
  exit 1
fi
echo "README.md: the \"What it does not do\" list names no route ($(grep -c . <<<"$routes")) and no screen ($(grep -c . <<<"$titles") titles)"
