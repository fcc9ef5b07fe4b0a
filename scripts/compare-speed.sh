#!/usr/bin/env bash
# Compares the speed of the working tree with a reference revision in one run, so the figures
# are ratios of runs taken side by side rather than absolute times from different sessions.
#
#   scripts/compare-speed.sh [REVISION] [ROUNDS]
#
# REVISION (default: the merge base with main) is built in a temporary worktree. Both builds
# then run in turn, ROUNDS times (default 5):
#   - engine: the engine benchmark's real-time factor (audio seconds per CPU second); both sides
#     run the working tree's benchmark source, so the same measurement meets two engines;
#   - hosted (unless ENGINE_ONLY=1): the working tree's renderer loads each build's VST3 bundle
#     in turn and renders NOISE_SECONDS (default 20) of 7.1.4 noise at blocks of 16, 32, 64 and
#     512 samples, default preset and all features on; its --timing line gives the real-time
#     factor of the CPU time spent in the plug-in's processing alone (no file writing, no
#     process start). One renderer hosts both bundles, so both are measured by the same code.
# Within a round the two sides alternate run by run (one benchmark, one render at a time), and
# the side that goes first alternates from round to round, so a slow spell of a shared machine
# falls on both alike.
# Printed: the median of each figure per side and the ratio working tree / reference (above 1 =
# faster), taken as the median over rounds of each round's own ratio: the two runs of a round
# are seconds apart, so the machine's slow spells, which last longer, mostly cancel out. Then,
# for each build on its own, the hosted block-16 and block-32 figures as a fraction of the same
# build's block-512 figure, likewise the median of the rounds' own fractions. Beside each median
# stands the best round (the highest factor): a busy machine only ever slows a run down, so the
# best run is the one least disturbed, and best against best is a second, steadier view.
# With LOCK_FILE set, every build and every round runs holding that file (flock), so other
# builds on the machine wait while it measures.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
export CCACHE_BASEDIR="$root"

reference="${1:-$(git merge-base HEAD main)}"
rounds="${2:-5}"
noiseSeconds="${NOISE_SECONDS:-20}"
engineOnly="${ENGINE_ONLY:-0}"
engineFilter="${ENGINE_FILTER:-processLayout(AllFeatures)?/5/}"
hostedBlocks=(16 32 64 512)
hostedCases=("default:" "all-features:--set clarityGuard=On --set binauralPreview=On --set duckerOn=On")

locked() {
    if [[ -n "${LOCK_FILE:-}" ]]; then flock "$LOCK_FILE" "$@"; else "$@"; fi
}
hold() { [[ -z "${LOCK_FILE:-}" ]] || { exec 9>>"$LOCK_FILE"; flock 9; }; }
release() { [[ -z "${LOCK_FILE:-}" ]] || flock -u 9; }

scratch="$(mktemp -d)"
cleanup() {
    git worktree remove --force "$scratch/ref" >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

git worktree add --detach "$scratch/ref" "$reference" >/dev/null
cp benchmarks/EngineBenchmarks.cpp "$scratch/ref/benchmarks/EngineBenchmarks.cpp"

build() { # source folder, build folder, targets ...
    local source="$1" folder="$2"
    shift 2
    local options=(-DCMAKE_BUILD_TYPE=Release -DHOV_BUILD_TESTS=OFF)
    [[ "$engineOnly" != 1 ]] || options+=(-DHOV_ENGINE_ONLY=ON)
    CCACHE_BASEDIR="$source" cmake -S "$source" -B "$folder" -G Ninja "${options[@]}" >/dev/null
    CCACHE_BASEDIR="$source" locked cmake --build "$folder" -j2 --target "$@" >/dev/null
}
echo "building the reference ($reference) and the working tree ..." >&2
if [[ "$engineOnly" == 1 ]]; then
    build "$scratch/ref" "$scratch/ref-build" engine_benchmarks
    build "$root" "$scratch/work-build" engine_benchmarks
else
    # The reference needs only its plug-in: the working tree's renderer hosts it.
    build "$scratch/ref" "$scratch/ref-build" engine_benchmarks HalvornOrielVault_VST3
    build "$root" "$scratch/work-build" engine_benchmarks oriel-render
fi
renderer="$scratch/work-build/tools/render/oriel-render"

# One line per measurement: round, side, figure name, real-time factor.
results="$scratch/results.tsv"
: >"$results"

engineRun() { # round, side, benchmark name
    "$scratch/$2-build/benchmarks/engine_benchmarks" --benchmark_filter="^$3\$" --benchmark_min_time=0.3 \
        --benchmark_format=csv 2>/dev/null | python3 -c '
import csv, sys
rows = list(csv.reader(sys.stdin))
header = rows[0]
for row in rows[1:]:
    print(sys.argv[1], sys.argv[2], "engine " + row[0].strip("\""), row[header.index("realtime_x")], sep="\t")
' "$1" "$2" >>"$results"
}

hostedRun() { # round, side, case name, block size, settings
    local bundle line
    bundle="$(find "$scratch/$2-build" -maxdepth 4 -name '*.vst3' -type d | head -n 1)"
    # shellcheck disable=SC2086 # the settings are separate words
    line="$("$renderer" --plugin "$bundle" --noise "$noiseSeconds" --tail 0 --layout 7.1.4 --block "$4" $5 --quiet --timing)"
    printf '%s\t%s\thosted %s/%s\t%s\n' "$1" "$2" "$3" "$4" "$(sed -n 's/.*realtime_factor=\([0-9.]*\).*/\1/p' <<<"$line")" >>"$results"
}

mapfile -t benchmarks < <("$scratch/work-build/benchmarks/engine_benchmarks" --benchmark_filter="$engineFilter" \
    --benchmark_list_tests=true)
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds ..." >&2
    sides=(ref work)
    ((round % 2 == 1)) || sides=(work ref)
    hold
    for name in "${benchmarks[@]}"; do
        for side in "${sides[@]}"; do engineRun "$round" "$side" "$name"; done
    done
    if [[ "$engineOnly" != 1 ]]; then
        for case in "${hostedCases[@]}"; do
            for block in "${hostedBlocks[@]}"; do
                for side in "${sides[@]}"; do hostedRun "$round" "$side" "${case%%:*}" "$block" "${case#*:}"; done
            done
        done
    fi
    release
done

python3 - "$results" <<'EOF'
import collections, re, statistics, sys

# figures[name][side] -> {round: value}
figures = collections.defaultdict(lambda: collections.defaultdict(dict))
for line in open(sys.argv[1]):
    round_, side, name, value = line.rstrip("\n").split("\t")
    figures[name][side][int(round_)] = float(value)

def natural(name):
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", name)]

def paired(a, b):
    """The median over rounds of a / b, each ratio of two figures taken moments apart."""
    rounds = sorted(set(a) & set(b))
    return statistics.median(a[r] / b[r] for r in rounds) if rounds else float("nan")

def best(a):
    return max(a.values()) if a else float("nan")

print(f"{'real-time factor':40s} {'ref median':>11s} {'work median':>11s} {'ratio':>6s}"
      f" {'ref best':>9s} {'work best':>9s} {'ratio':>6s}")
for name in sorted(figures, key=natural):
    ref, work = figures[name]["ref"], figures[name]["work"]
    if ref and work:
        print(f"{name:40s} {statistics.median(ref.values()):11.2f} {statistics.median(work.values()):11.2f}"
              f" {paired(work, ref):6.3f} {best(ref):9.2f} {best(work):9.2f} {best(work) / best(ref):6.3f}")

cases = sorted({name.split()[1].split("/")[0] for name in figures if name.startswith("hosted ")})
if cases:
    print()
    print(f"{'hosted, of the same build at block 512':40s} {'ref median':>11s} {'work median':>11s} {'':6s}"
          f" {'ref best':>9s} {'work best':>9s}")
    for case in cases:
        large = figures[f"hosted {case}/512"]
        for block in (16, 32):
            small = figures[f"hosted {case}/{block}"]
            print(f"{f'{case}/{block} : {case}/512':40s} {paired(small['ref'], large['ref']):11.3f}"
                  f" {paired(small['work'], large['work']):11.3f} {'':6s}"
                  f" {best(small['ref']) / best(large['ref']):9.3f} {best(small['work']) / best(large['work']):9.3f}")
EOF
