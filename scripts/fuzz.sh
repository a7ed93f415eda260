#!/usr/bin/env bash
# Runs the fuzz targets on their corpora.
#
#   scripts/fuzz.sh [SECONDS] [TARGET…]
#
# Builds the preset "fuzz" (when needed), then runs each target (all of them unless some
# are named: filter_expr, cells_parser, …) for SECONDS (default 20). The checked-in seeds
# in fuzz/corpus/<target> are read, never written; what the fuzzer adds goes to
# WORK/corpus/<target> and is kept for the next run. A crash, a hang or a leak leaves its
# input in WORK/artifacts/<target>/ and makes the script fail; the summary lists each
# with the command that replays it. Turn every such input into a test of the ordinary
# suite before fixing the fault.
#
# Environment: FUZZ_WORK the folder for corpora, artifacts and logs (default build-fuzz),
# FUZZ_LOGS the folder of the logs alone (default WORK/logs), FUZZ_JOBS targets run at
# once (default 2), FUZZ_TIMEOUT seconds make one input a hang (default 20),
# CR_FUZZ_CHECK_SECONDS paces the workbook checker of the template engine target.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
if [[ $# -gt 0 && $1 =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
case "${1:-}" in
  -h|--help)
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
esac
jobs=${FUZZ_JOBS:-2}
work=${FUZZ_WORK:-build-fuzz}
logs=${FUZZ_LOGS:-$work/logs}
timeout=${FUZZ_TIMEOUT:-20}

all=(filter_expr cells_parser ini_file text_to_value format_text cp1251 sql_translator xlsx_reader template_engine)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ -d fuzz/corpus/$t ]] || { echo "fuzz.sh: unknown target \"$t\" (known: ${all[*]})" >&2; exit 2; }
done

[[ -f build-fuzz/build.ninja ]] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

if symbolizer=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14); then
  export ASAN_SYMBOLIZER_PATH=$symbolizer
fi
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets write their scratch files often and the settings writer syncs each one to
# the disk: a memory file system keeps that from setting the pace.
if [[ -z ${TMPDIR:-} && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
mkdir -p "$logs"

run_one() {
  local t=$1
  local corpus=$work/corpus/$t artifacts=$work/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  local dict=()
  [[ -f fuzz/dict/$t.dict ]] && dict=(-dict="fuzz/dict/$t.dict")
  local rc=0
  build-fuzz/bin/fuzz_"$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 \
    "${dict[@]}" -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$t" >"$logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$t.rc"
}

echo "fuzz.sh: ${#targets[@]} target(s), ${seconds} s each, ${jobs} at a time"
running=0
for t in "${targets[@]}"; do
  if (( running >= jobs )); then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait

failed=0
printf '%-16s %12s %9s %7s %7s  %s\n' target executions exec/s cov corpus result
for t in "${targets[@]}"; do
  log=$logs/$t.log
  rc=$(cat "$logs/$t.rc" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(find "$work/corpus/$t" "fuzz/corpus/$t" -type f | wc -l)
  result=ok
  if [[ $rc != 0 ]]; then
    failed=1
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    result="FAILED (exit $rc): ${input:-see $log}"
  fi
  printf '%-16s %12s %9s %7s %7s  %s\n' "$t" "${execs:-?}" "${speed:-?}" "${cov:-?}" "$corpus" "$result"
done
if (( failed )); then
  for t in "${targets[@]}"; do
    [[ $(cat "$logs/$t.rc") == 0 ]] && continue
    echo
    echo "=== $t: $logs/$t.log (last lines)"
    tail -40 "$logs/$t.log"
    echo "replay: build-fuzz/bin/fuzz_$t <input>"
  done
  exit 1
fi
