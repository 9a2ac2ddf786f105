#!/usr/bin/env bash
# Fails when a lower layer reaches up into the user interface, or a view holds SQL:
#   - records, values, documents, store and services (korval_shared/, korval_pos/services/,
#     korval_pos/providers/) include no view of ours and no header of Qt's view modules;
#   - screens and views hold no SQL text: they ask data access with values;
#   - screens and views are handed the services they use: they neither call `database()` nor
#     include the database service;
#   - the store and its providers word no user text: no Arabic letter, no `S::`/`<Area>Texts::`
#     text, and they include none of our texts; they return codes and values that the views
#     word;
#   - the texts layer includes no store or provider header;
#   - the store and services include no header of the app state (korval_pos/providers/),
#     and the views' parts (korval_pos/widgets/) include no screen (korval_pos/screens/).
# usage: check_layers.sh SOURCE_ROOT QT_HEADER_ROOT
set -euo pipefail

root="${1:?source root}"
root="${root%/}"
qt_headers="${2:?Qt header root}"
ui_modules=(QtWidgets QtPdfWidgets QtSvgWidgets QtCharts QtPrintSupport QtOpenGLWidgets)

# The class headers of Qt's view modules, one name a line.
ui_headers=$(
  for m in "${ui_modules[@]}"; do
    echo "$m"
    [ -d "$qt_headers/$m" ] && find "$qt_headers/$m" -maxdepth 1 -type f -name 'Q*' ! -name '*.*' -printf '%f\n'
  done | sort -u
)
if [ "$(wc -l <<<"$ui_headers")" -lt 50 ]; then
  echo "the headers of Qt's view modules were not found under $qt_headers" >&2
  exit 2
fi

lower_layers=()
for dir in korval_shared korval_pos/services korval_pos/providers; do
  [ -d "$root/$dir" ] && lower_layers+=("$root/$dir")
done
if [ ${#lower_layers[@]} -eq 0 ]; then
  echo "no sources under $root" >&2
  exit 2
fi

failed=0

# The shared account picker is a view of its own and builds with the user interface.
find "${lower_layers[@]}" -path "$root/korval_shared/widgets" -prune -o \
  -type f \( -name '*.h' -o -name '*.cpp' \) -print0 |
  xargs -0 awk -v root="$root/" -v headers="$ui_headers" '
    BEGIN { n = split(headers, list, "\n"); for (i = 1; i <= n; i++) ui[list[i]] = 1 }
    /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/ {
      path = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", path)
      sub(/[>"].*$/, "", path)
      base = path
      sub(/^.*\//, "", base)
      module = path
      sub(/\/.*$/, "", module)
      ours = path ~ /(^|\/)(widgets|screens)\// || path ~ /(^|\/)main_window\.h$/
      if (ours || base in ui || (module != path && module in ui)) {
        printf "%s:%d: a lower layer includes a view: %s\n", substr(FILENAME, length(root) + 1), FNR, path
        bad = 1
      }
    }
    END { exit bad }' || failed=1

# SQL in a string literal: a statement's opening words, upper case as data access writes them.
sql='"[^"]*\b(SELECT|INSERT\s+INTO|UPDATE\s+\w+\s+SET|DELETE\s+FROM|CREATE\s+(TABLE|INDEX|VIEW|TRIGGER))\b'
# Nor do they reach for the pieces data access builds SQL from.
pieces='\bSqlText\b|\bFilter\s*[({]|sql_filter\.h|list_query_sql\.h'
views=()
# The app state and the shop-network servers ask data access with values too.
for dir in korval_pos/screens korval_pos/widgets korval_pos/providers korval_pos/services/lan korval_pos/services/waiter_server; do
  [ -d "$root/$dir" ] && views+=("$root/$dir")
done
if [ ${#views[@]} -gt 0 ]; then
  if hits=$(grep -rnP --include='*.h' --include='*.cpp' "$sql|$pieces" "${views[@]}"); then
    sed "s|^$root/||; s|\$|  <- SQL in a view|" <<<"$hits"
    failed=1
  fi
fi

# rule NAME WHAT PATTERN DIR...: a line matching PATTERN in a file under one of the DIRs breaks NAME.
rule() {
  local name="$1" what="$2" pattern="$3" dirs=() dir hits hit
  shift 3
  for dir in "$@"; do
    [ -d "$root/$dir" ] && dirs+=("$root/$dir")
  done
  [ ${#dirs[@]} -gt 0 ] || return 0
  hits=$(LC_ALL=C.UTF-8 grep -rnP --include='*.h' --include='*.cpp' "$pattern" "${dirs[@]}") || return 0
  while IFS= read -r hit; do
    echo "${hit#"$root/"}  <- $what ($name)"
    failed=1
  done <<<"$hits"
}

not_comment='^(?!\s*//)'
rule database "a view reaching the database service" \
  "$not_comment.*((\.|->)\s*database\s*\(\s*\)|#\s*include\s*[<\"]([^>\"]*/)?services/database_service\.h[>\"])" \
  korval_pos/screens korval_pos/widgets
rule user-text "a user text in the store" \
  '[\x{0600}-\x{06FF}]|\bS::|\b[A-Z]\w*Texts::' \
  korval_pos/services korval_pos/providers
rule texts-include "the store including our texts" \
  '#\s*include\s*[<"](\.\./)*(korval_pos/)?l10n/' \
  korval_pos/services korval_pos/providers
rule store-header "the texts layer including a store header" \
  '#\s*include\s*[<"](\.\./)*(korval_pos/)?(services|providers)/' \
  korval_pos/l10n korval_shared/l10n
rule services-up "the store including the app state" \
  '#\s*include\s*[<"](\.\./)*(korval_pos/)?providers/' \
  korval_pos/services korval_shared
rule widgets-up "a view's part including a screen" \
  '#\s*include\s*[<"](\.\./)*(korval_pos/)?screens/' \
  korval_pos/widgets

if [ $failed -ne 0 ]; then
  echo "Views belong to the user interface, SQL to data access (korval_pos/services/helpers)," >&2
  echo "user texts to korval_pos/l10n; views are handed their services." >&2
  exit 1
fi
echo "layers hold"
