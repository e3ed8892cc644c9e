#!/usr/bin/env bash
# The Linux program's command line as a shell meets it: --help and --version answer on standard
# output with status 0 and open no window; anything else gets one line of usage on standard
# error and status 2; without a display it says which variables choose one and ends with 1.
# The manual page lists exactly the options that --help lists.
# Usage: tests/command_line_test.sh PROGRAM MANUAL_PAGE VERSION
set -euo pipefail
program=$1
manual=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run ARGS...: status, standard output and standard error into $status, $work/out, $work/err.
# No display at all: an argument that fell through to the window would end with 1, not hang.
run() {
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" "$@" >"$work/out" 2>"$work/err" </dev/null ||
        status=$?
}

# Arguments, the status, and a pattern for the only line of standard output or standard error.
cases=(
    "--version|0|out|^quantora $version\$"
    "--help|0|out|^Usage: quantora "
    "-h|0|out|^Usage: quantora "
    "--version --help|0|out|^Usage: quantora "
    "--bogus|2|err|^quantora: unknown option '--bogus'; usage: quantora "
    "file.txt|2|err|^quantora: unknown argument 'file.txt'; usage: quantora "
    "--help --bogus|2|err|'--bogus'"
    "--display=:0|2|err|'--display=:0'"
    "--|2|err|'--'"
    "|1|err|WAYLAND_DISPLAY.*DISPLAY"
)
for case in "${cases[@]}"; do
    IFS='|' read -r arguments expected stream pattern <<<"$case"
    read -r -a args <<<"$arguments"
    run "${args[@]}"
    [ "$status" = "$expected" ] || fail "quantora $arguments: status $status, not $expected ($(cat "$work/err"))"
    head -1 "$work/$stream" | grep -qE -- "$pattern" || fail "quantora $arguments: $stream is '$(head -1 "$work/$stream")'"
    other=err
    [ "$stream" = out ] || other=out
    [ ! -s "$work/$other" ] || fail "quantora $arguments: wrote to std$other: $(cat "$work/$other")"
    if [ "$stream" = err ]; then
        [ "$(wc -l <"$work/err")" = 1 ] || fail "quantora $arguments: more than one line on stderr"
    fi
done

# Control characters of an argument do not reach the terminal.
run $'--\e]0;title\a'
[ "$status" = 2 ] || fail "an argument with control characters: status $status"
! grep -q $'[\e\a]' "$work/err" || fail "an argument's control characters were echoed"

# A display named but not there counts as none.
status=0
DISPLAY=:$((RANDOM + 4000)) WAYLAND_DISPLAY=quantora-no-such-socket timeout 20 "$program" \
    >"$work/out" 2>"$work/err" </dev/null || status=$?
if [ "$status" != 1 ] || ! grep -q DISPLAY "$work/err"; then
    fail "a display that is not there: status $status, '$(cat "$work/err")'"
fi

# Standard output that cannot be written is an error, not a silent success.
status=0
"$program" --help >/dev/full 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "--help into a full device: status $status"

# The manual page's options are --help's.
options() { grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | LC_ALL=C sort -u; }
run --help
help_options=$(options <"$work/out")
manual_options=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$manual" | sed 's/\\-/-/g; s/^\.[A-Z]* //; s/"//g' | options)
[ "$help_options" = "$manual_options" ] ||
    fail "--help lists '${help_options//$'\n'/ }', the manual page '${manual_options//$'\n'/ }'"
echo "quantora's command line answers --help and --version, refuses the rest, reports a missing display"
