# shellcheck shell=bash disable=SC2034,SC2154 # name is the script's; status and xid are read by it
# Helpers that every shell's end-to-end script shares (sourced, not run). The script sets name
# (the case) first, and may define these hooks, called as their names say:
#   save_failure   after a failure's message: pictures and logs for the failures folder
#   clean_up_more  at the end of cleanup, after the program and xclip are stopped
# It calls "trap cleanup EXIT" and "trap 'fail ...' ERR" itself.

app_pid=""
xid=""
xclip_pid=""

save_failure() { :; }
clean_up_more() { :; }

# fail MESSAGE: reports the case's failure, saves what the script saves, ends with status 1.
fail() {
    trap - ERR
    echo "FAIL ($name): $*" >&2
    save_failure
    exit 1
}

stop_xclip() {
    if [ -n "$xclip_pid" ]; then
        kill "$xclip_pid" 2>/dev/null || true
        wait "$xclip_pid" 2>/dev/null || true
        xclip_pid=""
    fi
}

stop_program() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    app_pid=""
    xid=""
}

cleanup() {
    stop_xclip
    stop_program
    clean_up_more
}

# expect_clipboard TEXT: the X clipboard holds TEXT within 10 s.
expect_clipboard() {
    local seen="" deadline=$((SECONDS + 10))
    until seen=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) && [ "$seen" = "$1" ]; do
        [ $SECONDS -lt $deadline ] || fail "the X clipboard holds '$seen', not '$1'"
        sleep 0.05
    done
}

# wait_exit: waits for the program to end and sets status to its exit status. Not in a
# command substitution: a subshell cannot wait for its parent's child, and bash then gives a
# status of -1 whenever the program ends while the subshell waits.
wait_exit() {
    local deadline=$((SECONDS + 10))
    while kill -0 "$app_pid" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || fail "the program did not end"
        sleep 0.05
    done
    status=0
    wait "$app_pid" || status=$?
    app_pid=""
    xid=""
}
