#!/usr/bin/env bash
# test_check_layers.sh CHECK: the layer check on a small tree with one fault
# of each kind beside what is allowed names exactly those faults.
set -euo pipefail
check=$(realpath "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/src/{link,files,diag/ui,app,extra,tools,tests/diag} "$tree/widgets"
touch "$tree/widgets/QLabel" "$tree/widgets/QWidget"
cd "$tree/src"
printf 'add_subdirectory(%s)\n' link files diag app extra tests >CMakeLists.txt
printf '#include "link/uart.h"\n#include <QString>\n' >link/uart.cpp
printf '#include "files/text_file.h"\n' >link/frame.h
printf '#include "link/uart.h"\n#include "program_version.h"\n' >files/text_file.h
printf '#include <QLabel>\n' >diag/page.h
printf 'target_link_libraries(zk3_diag_core PUBLIC Qt6::Widgets)\n' >diag/CMakeLists.txt
printf '#include <QtWidgets/QWidget>\n#include "diag/page.h"\n' >diag/ui/view.cpp
printf 'target_link_libraries(zk3_diag_ui PUBLIC Qt6::Widgets)\n' >diag/ui/CMakeLists.txt
printf '#include <QLabel>\n#include "diag/ui/view.h"\n' >app/form.cpp
printf '#include "link/uart.h"\n' >extra/thing.cpp
printf '#include "app/form.h"\n' >tools/probe.cpp
printf '#include <QLabel>\n#include "app/form.h"\n' >tests/diag/test_view.cpp

expected='diag/CMakeLists.txt:1: Qt Widgets or Charts linked outside app/ and the ui/ folders
diag/page.h:1: Qt Widgets or Charts outside app/ and the ui/ folders: #include <QLabel>
extra/: a folder of the build that has no place among the layers
link/frame.h:1: link/ includes files/: #include "files/text_file.h"
4 against the layers'
status=0
actual=$(bash "$check" "$tree/src" "$tree/widgets") || status=$?
if [ "$status" -ne 1 ] || [ "$(sort <<<"$actual")" != "$(sort <<<"$expected")" ]; then
  echo "exit status $status, expected 1"
  diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
