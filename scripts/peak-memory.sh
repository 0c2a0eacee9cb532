#!/usr/bin/env bash
# Opens, lays out and paints (PNG at the given resolution) or saves (RTF) every file of the given folders
# with zant-convert, each run limited to 1 GB of address space, so that a file that makes the converter
# grow without bound fails here instead of taking the machine down. A malformed file may be refused with
# a message (exit code 1); running out of memory, a crash or a hang is a failure.
#   peak-memory.sh ZANT_CONVERT save|DPI FOLDER...
set -u
converter=$1
mode=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One file in a folder of its own; prints a failure line when the run failed.
run_one() {
  local input=$1
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  local args=("$input" "$dir/out.rtf")
  [ "$mode" = save ] || args=("$input" "$dir/out.png" --dpi "$mode")
  (ulimit -v $((limit_mb * 1024)); exec timeout 120 "$converter" "${args[@]}") >/dev/null 2>"$dir/err"
  local rc=$?
  if [ "$rc" -gt 1 ] || grep -qiE 'bad_alloc|out of memory|not enough memory' "$dir/err"; then
    echo "FAILED (exit code $rc): $input: $(grep -v XDG_RUNTIME_DIR "$dir/err" | head -1)"
  fi
  rm -rf "$dir"
}
export -f run_one
limit_mb=${PEAK_MEMORY_LIMIT_MB:-1024}
export converter mode work limit_mb

jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le 4 ] || jobs=4
find "$@" -type f ! -name '*.py' ! -name '*.md' -print0 | sort -z > "$work/inputs"
runs=$(tr -cd '\0' < "$work/inputs" | wc -c)
xargs -0 -P "$jobs" -n 1 bash -c 'run_one "$1"' _ < "$work/inputs" > "$work/failures"
failures=$(wc -l < "$work/failures")
cat "$work/failures"
echo "$((runs - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
