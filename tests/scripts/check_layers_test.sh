#!/usr/bin/env bash
# scripts/check-layers on a small tree of its own: the layering as it stands passes, and each
# way around the rules that was found to pass once is refused.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# One header per folder, each including what its folder may.
put() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '%b' "$2" >"$tree/$1"
}
put platform/file.h '#pragma once\n#include <string>\n'
put platform/win/wide_text.h '#include "platform/file.h"\n#include "wide_text.h"\n'
put http/client.h '#include "platform/file.h"\n'
put service/ServiceClient.h '#include "http/client.h"\n#include <atomic>\n'
put res/strings.h '#include "platform/file.h"\n'
put res/images/images.cpp '#include <QPixmap>\n#include "res/strings.h"\n'
put ui/logic/request_run.h '#include "service/ServiceClient.h"\n#include "res/strings.h"\n'
put ui/dialog_base.h '#include <QDialog>\n#include "ui/logic/request_run.h"\n#include "logic/request_run.h"\n'
put app/cli/commands.cpp '#include "app/cli/commands.cpp"\n#include "ui/logic/request_run.h"\n'
put app/main_window.h '#include "ui/dialog_base.h"\n#include <QtWidgets/QWidget>\n'
put app/tour/tour.cpp '#include "app/main_window.h"\n'
put ui/win/main_window.h '#include <windows.h>\n#include "ui/logic/request_run.h"\n#include "res/strings.h"\n'
put app/win/main.cpp '#include "ui/win/main_window.h"\n#include "platform/file.h"\n'
put tests/win/ui_win/main_window_test.cpp '#include "ui/win/main_window.h"\n'
put standin/store.h '#include <vector>\n'
put tests/ui/dialog_test.cpp '#include "app/main_window.h"\n#include "standin/store.h"\n'
put bench/e2e/bench.cpp '#include "app/cli/commands.cpp"\n'
put README.md '#include "app/main_window.h" is only text here\n'

failures=0
if ! "$check" "$tree" >"$tree.out" 2>&1; then
  echo "FAIL: the layering as it stands is refused:"
  cat "$tree.out"
  failures=1
fi

# file | its text | what the refusal must say
cases=(
  'service/x.cpp|#include <ui/dialog_base.h>\n|ui/dialog_base.h'
  'platform/x.cpp|#include "platform/../app/main_window.h"\n|app/main_window.h'
  'platform/y.cpp|#include "../app/main_window.h"\n|app/main_window.h'
  'platform/z.cpp|#include "platform//..//app/./main_window.h"\n|app/main_window.h'
  'http/x.hpp|#include "ui/dialog_base.h"\n|ui/dialog_base.h'
  'http/x.inl|#  include   "ui/dialog_base.h"\n|ui/dialog_base.h'
  'http/y.h|#include/**/"ui/dialog_base.h"\n|ui/dialog_base.h'
  'http/w.h|#/**/include "ui/dialog_base.h"\n|ui/dialog_base.h'
  'http/z.h|#include \\\n  "ui/dialog_base.h"\n|ui/dialog_base.h'
  'app/cli/x.cpp|#include "ui/dialog_base.h"\n|ui/dialog_base.h'
  'app/cli/y.cpp|#include <QString>\n|no Qt'
  'app/x.cpp|#include "app/cli/commands.cpp"\n|app/cli/commands.cpp'
  'tools/x.cpp|#include "app/main_window.h"\n|not named'
  'ui/win/x.cpp|#include "ui/dialog_base.h"\n|ui/dialog_base.h'
  'ui/win/y.cpp|#include <QWidget>\n|no Qt'
  'ui/win/z.cpp|#include "app/win/main.cpp"\n|app/win/main.cpp'
  'ui/x.cpp|#include "ui/win/main_window.h"\n|ui/win/main_window.h'
  'app/x.cpp|#include "ui/win/main_window.h"\n|ui/win/main_window.h'
  'app/tour/x.cpp|#include "ui/win/main_window.h"\n|ui/win/main_window.h'
  'app/cli/z.cpp|#include "ui/win/main_window.h"\n|ui/win/main_window.h'
  'app/win/x.cpp|#include "ui/dialog_base.h"\n|ui/dialog_base.h'
  'tests/ui/x.cpp|#include "ui/win/main_window.h"\n|ui/win/main_window.h'
  'bench/x.cpp|#include "app/win/main.cpp"\n|app/win/main.cpp'
  'x.cpp|#include <string>\n|not named'
  'ui/logic/x.cpp|#include "ui/dialog_base.h"\n|ui/dialog_base.h'
  'ui/logic/y.cpp|#include <QtCore/qstring.h>\n|no Qt'
  'service/y.cpp|#define WHAT "ui/dialog_base.h"\n#include WHAT\n|names no file'
  'standin/x.cpp|#include "service/ServiceClient.h"\n|service/ServiceClient.h'
  'platform/w.cpp|#include "../../outside.h"\n|outside the tree'
  'service/wait.cpp|#include <thread>\nvoid f() { std::this_thread::sleep_for(x); }\n|must not sleep'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file text says <<<"$c"
  put "$file" "$text"
  if "$check" "$tree" >"$tree.out" 2>&1; then
    echo "FAIL: $file passed: $text"
    failures=$((failures + 1))
  elif ! grep -qF -- "$says" "$tree.out"; then
    echo "FAIL: $file was refused without saying \"$says\":"
    cat "$tree.out"
    failures=$((failures + 1))
  fi
  rm -f "$tree/$file"
done
rm -f "$tree.out"
[ "$failures" = 0 ] && echo "check-layers test: ok"
exit "$failures"
