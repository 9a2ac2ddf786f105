#!/usr/bin/env bash
# Fails when a lower layer reaches up into the user interface, or a view holds SQL:
#   - records, values, documents, store and services (korval_shared/, korval_pos/services/,
#     korval_pos/providers/) include no view of ours and no header of Qt's view modules;
#   - screens and views hold no SQL text: they ask data access with values.
# usage: check_layers.sh SOURCE_ROOT QT_HEADER_ROOT
set -euo pipefail

root="${1:?source root}"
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
for dir in korval_pos/screens korval_pos/widgets; do
  [ -d "$root/$dir" ] && views+=("$root/$dir")
done
if [ ${#views[@]} -gt 0 ]; then
  if hits=$(grep -rnP --include='*.h' --include='*.cpp' "$sql|$pieces" "${views[@]}"); then
    sed "s|^$root/||; s|\$|  <- SQL in a view|" <<<"$hits"
    failed=1
  fi
fi

if [ $failed -ne 0 ]; then
  echo "Views belong to the user interface and SQL to data access (korval_pos/services/helpers)." >&2
  exit 1
fi
echo "layers hold"
