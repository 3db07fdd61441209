# Sourced by the command line tests. The caller sets $work (a scratch folder)
# and $failures=0 and $shown_as (how a failure names the program), and
# defines run_program ARGS... (the program under test with those arguments).
#
# expect STATUS FIRST_STDOUT_LINE STDERR -- ARGS...
#   Runs the program with ARGS; STDERR is the whole of standard error ("" for
#   none, and never more than one line); stdout must be empty when its first
#   line is "". A mismatch is printed and sets $failures to 1.
expect() {
  local status=$1 first=$2 err=$3
  shift 4
  local got=0
  run_program "$@" >"$work/out" 2>"$work/err" || got=$?
  local what="$shown_as $(printf '%q ' "$@")"
  [ "$got" = "$status" ] || { echo "FAIL: $what: status $got, wanted $status" >&2; failures=1; }
  if [ -z "$first" ]; then
    [ ! -s "$work/out" ] || { echo "FAIL: $what: printed '$(cat "$work/out")'" >&2; failures=1; }
  else
    [ "$(head -n 1 "$work/out")" = "$first" ] ||
      { echo "FAIL: $what: first line '$(head -n 1 "$work/out")', wanted '$first'" >&2; failures=1; }
  fi
  [ "$(cat "$work/err")" = "$err" ] && [ "$(wc -l <"$work/err")" -le 1 ] ||
    { echo "FAIL: $what: standard error '$(cat "$work/err")', wanted '$err'" >&2; failures=1; }
}
