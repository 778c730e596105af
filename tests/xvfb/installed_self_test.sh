#!/usr/bin/env bash
# The installed program's self-test, as CI runs it: <prefix>/bin/zun (the
# tree `cmake --install` made, named by $ZUN_INSTALLED_PREFIX) under
# xvfb-run, from an empty working folder, with a fresh home and XDG folders,
# inside an outer time limit (the program's own watchdog fires only while it
# processes events). Passes when the program exits with 0 and its report
# holds the seven checks, each "ok"; otherwise prints the report and the log.
# Exits with 77 (skipped) when no installed tree is named.
set -uo pipefail
prefix="${ZUN_INSTALLED_PREFIX:-}"
if [ -z "$prefix" ]; then
  echo "ZUN_INSTALLED_PREFIX names no installed tree (scripts/test sets it)"
  exit 77
fi
if [ ! -x "$prefix/bin/zun" ]; then
  echo "no program at $prefix/bin/zun"
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run" "$tmp/cwd" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/state"
chmod 700 "$tmp/run"
report="$tmp/out/report.json"

sandbox=()
# The web engine's sandbox refuses to start as root.
[ "$(id -u)" -eq 0 ] && sandbox=(QTWEBENGINE_DISABLE_SANDBOX=1)

cd "$tmp/cwd" || exit 1
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY \
  HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
  XDG_CACHE_HOME="$tmp/cache" XDG_STATE_HOME="$tmp/state" "${sandbox[@]}" \
  timeout --kill-after=10 300 xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  "$prefix/bin/zun" --self-test="$report"
status=$?

verdict=$(python3 - "$report" <<'PY'
import json, sys
try:
    with open(sys.argv[1], encoding="utf-8") as f:
        report = json.load(f)
except (OSError, ValueError) as error:
    print(f"no report: {error}")
    sys.exit(1)
checks = report.get("checks", [])
for check in checks:
    print(f'{check["name"]}: {check["status"]} {check["detail"]}')
names = ["native-plugins", "web-plugins", "open-md", "open-csv", "open-cp1251", "open-pdf", "webview-render"]
ok = report.get("ok") is True and [c["name"] for c in checks] == names and all(c["status"] == "ok" for c in checks)
sys.exit(0 if ok else 1)
PY
)
checked=$?
echo "$verdict"
if [ "$status" -eq 0 ] && [ "$checked" -eq 0 ]; then
  exit 0
fi
echo "self-test of $prefix/bin/zun: exit status $status"
echo "--- report"
cat "$report" 2>/dev/null
echo "--- log"
cat "$tmp/out/report.log" 2>/dev/null
exit 1
