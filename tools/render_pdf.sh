#!/usr/bin/env bash
# Renders every page of a PDF to PNG files for a person to look at.
#   tools/render_pdf.sh FILE.pdf [OUTPUT_FOLDER] [DPI]
# Pages are written as OUTPUT_FOLDER/<name>-<page>.png (default folder: beside the PDF,
# default resolution: 150 dpi); the written files are listed.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 3 ]]; then
    echo "usage: $0 FILE.pdf [OUTPUT_FOLDER] [DPI]" >&2
    exit 2
fi
pdf=$1
[[ -f $pdf ]] || { echo "$0: no such file: $pdf" >&2; exit 1; }
out=${2:-$(dirname -- "$pdf")}
dpi=${3:-150}
[[ $dpi =~ ^[0-9]+$ ]] || { echo "$0: the resolution must be a whole number" >&2; exit 2; }
command -v pdftoppm >/dev/null || { echo "$0: pdftoppm is missing (Debian package poppler-utils)" >&2; exit 1; }

mkdir -p -- "$out"
name=$(basename -- "$pdf" .pdf)
pdftoppm -png -r "$dpi" -- "$pdf" "$out/$name"
ls -1 -- "$out/$name"-*.png
