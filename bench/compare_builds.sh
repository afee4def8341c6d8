#!/bin/sh
# Two builds of hopwise side by side on this machine, in the same run: the whole `hopwise map` process (1 degree
# grid, one hour, one frequency, CSV to a file) on 1, 2 and 4 pinned cores and on all of them, the model work of a
# map cell and of a band-hour cell (Google Benchmark), the web server's /api/map and /api/bands with one client,
# the peak memory of a 0.25 degree map, and the instructions (callgrind, independent of the machine's load) of a
# 2 degree map and of a band chart.
#
#   bench/compare_builds.sh OLD_BUILD_DIR NEW_BUILD_DIR [OUTPUT_DIR]
#
# Needs hyperfine and valgrind. Each timing runs one build after the other, so a change in the machine's load between
# them skews it: bench/interleaved.py times the two builds in turn, round after round.
set -eu
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
out=${3:-/tmp/hopwise-compare}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
cd "$out"

map="map --tx 51.5N,0.1W --freq 14.2 --hour 18 --date 2025-06-21 --ssn 105 --step 1 --format csv"
for threads in 1 2 4 all; do
  case $threads in
    1) pin="taskset -c 2" ;;
    2) pin="taskset -c 2,3" ;;
    4) pin="taskset -c 2-5" ;;
    all) pin="" ;;
  esac
  if [ "$threads" = all ]; then count=$(nproc); else count=$threads; fi
  HOPWISE_THREADS=$count hyperfine -N -w 3 -r 15 --export-json "map-$threads.json" \
    -n "old $threads" "$pin $old/hopwise $map --output $out/old.csv" \
    -n "new $threads" "$pin $new/hopwise $map --output $out/new.csv" > "map-$threads.txt"
  cmp "$out/old.csv" "$out/new.csv"
done
python3 - "$out" <<'EOF'
import json, sys
out = sys.argv[1]
median = {}
for threads in ["1", "2", "4", "all"]:
    for result in json.load(open(f"{out}/map-{threads}.json"))["results"]:
        median[result["command"]] = result["median"]
        print(f"map process, {result['command']:>8} threads: median {result['median'] * 1000:7.1f} ms")
import os
cores = os.cpu_count()
for build in ["old", "new"]:
    one = median[f"{build} 1"]
    for threads, n in [("2", 2), ("4", 4), ("all", cores)]:
        print(f"{build}: scaling at {n} threads {100 * one / (n * median[f'{build} {threads}']):.0f} %")
EOF

for build in old new; do
  dir=$(eval echo \$$build)
  taskset -c 2 "$dir/bench/bench_coverage_map" --benchmark_filter='BM_CoverageMap/step10:10/hours:1/threads:1/' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | grep median | sed "s/^/$build /"
  taskset -c 2 "$dir/bench/bench_band_chart" --benchmark_filter='BM_BandChartModel/1' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null | grep median | sed "s/^/$build /"
  python3 "$here/serve_load.py" "$dir/hopwise" --clients 1 --requests 40 2>&1 | sed "s/^/$build serve: /"
  /usr/bin/time -f "$build peak memory of a 0.25 degree map: %M KB" "$dir/hopwise" map --tx 51.5N,0.1W --freq 14.2 \
    --hour 18 --date 2025-06-21 --ssn 105 --step 0.25 --format csv --output "$out/$build-quarter.csv" 2>&1 | tail -1
  HOPWISE_THREADS=1 valgrind --tool=callgrind --callgrind-out-file="$out/$build.map.cg" "$dir/hopwise" map \
    --tx 51.5N,0.1W --freq 14.2 --hour 18 --date 2025-06-21 --ssn 105 --step 2 --format csv \
    --output "$out/$build-2deg.csv" 2>&1 | grep refs | sed "s/^/$build 2-degree map (16200 cells): /"
  HOPWISE_THREADS=1 valgrind --tool=callgrind --callgrind-out-file="$out/$build.bands.cg" "$dir/hopwise" bands \
    --tx 51.5N,0.1W --rx 40.7N,74.0W --date 2025-06-21 --ssn 105 --format csv --output "$out/$build-bands.csv" 2>&1 |
    grep refs | sed "s/^/$build band chart (240 cells): /"
done
cmp "$out/old-quarter.csv" "$out/new-quarter.csv"
cmp "$out/old-2deg.csv" "$out/new-2deg.csv"
cmp "$out/old-bands.csv" "$out/new-bands.csv"
echo "the answers of both builds are the same"
