#!/usr/bin/env bash
# check_layers.sh SOURCE_DIR QT_HEADER_DIR...: each folder of the program
# includes only its own headers and those of the folders below it, and only
# app/ and the ui/ folders use Qt Widgets or Qt Charts (the QT_HEADER_DIRs,
# such as .../qt6/QtWidgets and .../qt6/QtCharts, hold those headers).
# Prints every place that breaks a rule and exits 1 when there is one.
set -euo pipefail
src=${1%/}
shift

# Each folder with the folders it may include from, itself first. A ui/
# folder belongs to the folder above it.
declare -A may_include=(
  [link]="link"
  [files]="files link"
  [config]="config files link"
  [diag]="diag config files link"
  [report]="report diag config files link"
  [session]="session report diag config files link"
  [sim]="sim config link"
  [app]="app session report diag config files link"
  [ctl]="ctl session report diag config files link"
)
# Folders of the build that hold no program source.
not_program=" packaging tests "

# The widget modules' headers, by module and by class.
widget_headers="QtWidgets|QtCharts"
for dir in "$@"; do
  for header in "$dir"/Q*; do
    [ -f "$header" ] && widget_headers+="|${header##*/}"
  done
done

faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
folders=$(sed -nE 's/^[[:space:]]*add_subdirectory\(([A-Za-z0-9_]+)\).*/\1/p' "$src/CMakeLists.txt")
for folder in $folders; do
  case "$not_program" in *" $folder "*) continue ;; esac
  if [ -z "${may_include[$folder]:-}" ]; then
    fault "$folder/: a folder of the build that has no place among the layers"
    continue
  fi
  allowed=" ${may_include[$folder]} "
  # Includes are named from the root ("link/uart.h"); one without a folder
  # is generated beside the source (program_version.h, moc output).
  while IFS=: read -r file line text; do
    [[ $text =~ \"([^/\"]+)/ ]] || continue
    case "$allowed" in *" ${BASH_REMATCH[1]} "*) continue ;; esac
    fault "${file#"$src"/}:$line: $folder/ includes ${BASH_REMATCH[1]}/: ${text#"${text%%#*}"}"
  done < <(grep -rnE --include='*.cpp' --include='*.h' "$include\"[^/\"]+/" "$src/$folder" || true)
  [ "$folder" = app ] && continue
  while IFS=: read -r file line text; do
    case "$file" in */ui/*) continue ;; esac
    fault "${file#"$src"/}:$line: Qt Widgets or Charts outside app/ and the ui/ folders: ${text#"${text%%#*}"}"
  done < <(grep -rnE --include='*.cpp' --include='*.h' "$include<($widget_headers)(/[^>]*)?>" \
             "$src/$folder" || true)
  while IFS=: read -r file line _; do
    case "$file" in */ui/*) continue ;; esac
    fault "${file#"$src"/}:$line: Qt Widgets or Charts linked outside app/ and the ui/ folders"
  done < <(grep -rnE --include=CMakeLists.txt 'Qt6::(Widgets|Charts)' "$src/$folder" || true)
done

[ "$faults" -eq 0 ] || { echo "$faults against the layers"; exit 1; }
