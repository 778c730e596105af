#include "app/updates/install/swap_script.h"

namespace zun_app::updates {

namespace {

// On failure the old tree stays (or is put back) at the target and is
// started again, and the result file tells the next start. When the program
// never exits, nothing is swapped or started and no result is written: the
// update service's watchdog reports it.
constexpr char16_t kScript[] =
    uR"SH(#!/bin/sh
pid=$1
staged=$2
target=$3
log=$4
result=$5
swap=$6
turns=${7:-600}
staging=$(dirname "$staged")
exec >>"$log" 2>&1
echo "=== $(date -u +%Y-%m-%dT%H:%M:%SZ) $staged -> $target (waiting for pid $pid)"

clean_up() {
    rm -rf "$staging"
}

report() {
    tmp=$(mktemp "$result.XXXXXX") || return
    printf '%s\n' "$@" >"$tmp" && mv -f "$tmp" "$result"
}

relaunch() {
    if [ -x "$target/bin/zun" ]; then
        setsid "$target/bin/zun" </dev/null >/dev/null 2>&1 &
    else
        echo "ERROR: cannot start $target/bin/zun"
    fi
}

fail() {
    echo "ERROR: $1"
    clean_up
    report failed "$1"
    relaunch
    exit 1
}

n=0
while kill -0 "$pid" 2>/dev/null; do
    n=$((n + 1))
    if [ "$n" -gt "$turns" ]; then
        echo "ERROR: pid $pid still alive after $((turns / 10))s - not swapping"
        clean_up
        exit 1
    fi
    sleep 0.1
done

if [ -x "$swap" ]; then
    "$swap" "$staged" "$target"
    status=$?
else
    status=2
fi
case $status in
0)
    echo "swap: exchanged in one step"
    ;;
2)
    echo "swap: two renames"
    old="$target.old-$$"
    rm -rf "$old"
    mv -T "$target" "$old" || fail "cannot move $target aside"
    if ! mv -T "$staged" "$target"; then
        mv -T "$old" "$target"
        fail "cannot move $staged into place - rolled back"
    fi
    rm -rf "$old"
    ;;
*)
    fail "cannot exchange $staged and $target - nothing changed"
    ;;
esac
clean_up
echo "OK: $target replaced"
report ok
relaunch
exit 0
)SH";

}  // namespace

QString swap_script_text() { return QString::fromUtf16(kScript); }

}  // namespace zun_app::updates
