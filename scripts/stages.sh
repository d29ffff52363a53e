# shellcheck shell=bash
# Stages of a long script, each announced with its start and closed with its length and the
# processor time its commands took (user + system, summed over every core): sourced by
# scripts/test.sh. `stage NAME COMMAND [ARGUMENTS...]` runs one stage; `stage_table` prints
# them all. A failing stage ends the script with its status, after its line.
stage_rows=()

# The processor seconds used so far by the finished child processes of this shell (cutime and
# cstime of /proc/PID/stat, read without a subshell, whose own counts would start at zero).
children_cpu_seconds() {
  local fields
  read -r -a fields </proc/$BASHPID/stat
  stage_cpu=$(((fields[15] + fields[16]) / $(getconf CLK_TCK)))
}

stage() {
  local name=$1 start cpu status=0
  shift
  start=$(date +%s)
  children_cpu_seconds
  cpu=$stage_cpu
  echo "== $name (start $(date -u +%T) UTC)"
  "$@" || status=$?
  children_cpu_seconds
  local wall=$(($(date +%s) - start)) used=$((stage_cpu - cpu))
  stage_rows+=("$(printf '%6ds %7ds  %s' "$wall" "$used" "$name")")
  echo "== $name: ${wall}s, processor ${used}s$([ "$status" -eq 0 ] || echo ", FAILED with status $status")"
  if [ "$status" -ne 0 ]; then
    stage_table
    exit "$status"
  fi
}

stage_table() {
  echo "== stages: wall clock, processor time (all cores), name"
  printf '%s\n' "${stage_rows[@]}"
}
