#!/usr/bin/env bash
# Runs fuzz targets for a given time each.
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# Without targets it runs all of them, one after the other. Each target starts
# from its seed corpus in fuzz/corpus/<target>/ and keeps what it learns in
# BUILD_DIR/fuzz-corpus/<target>/ (the seeds in the repository stay as they
# are). A finding is written to BUILD_DIR/fuzz-findings/<target>/ and makes
# the script fail; the log of each run is BUILD_DIR/fuzz-logs/<target>.log.
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(disasm_image disasm_command_line disasm_options disasm_plan zilog_source zilog_statement zilog_command_line
           zilog_options dialect_source dialect_command_line dialect_options)
fi

failed=0
for target in "${targets[@]}"; do
  binary="$build/fuzz/${target}_fuzzer"
  case $target in
    *_source) dict=fuzz/source.dict ;;
    *) dict=fuzz/vexa.dict ;;
  esac
  work="$build/fuzz-corpus/$target"
  findings="$build/fuzz-findings/$target"
  log="$build/fuzz-logs/$target.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  # Images up to 64 KiB and a little more, so that some run past the top.
  max_len=4096
  [ "$target" = disasm_image ] && max_len=70000
  "$binary" "$work" "fuzz/corpus/$target" -dict="$dict" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" -len_control=200 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $status -eq 0 ]; then
    echo "$target: ${seconds}s, ${runs:-?} executions, no finding"
  else
    echo "$target: FINDING after ${runs:-?} executions (status $status), see $log and $findings/"
    failed=1
  fi
done
exit $failed
