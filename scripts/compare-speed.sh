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
# Within a round the two sides alternate run by run, and the side that goes first alternates
# from round to round, so a slow spell of a shared machine falls on both alike.
# Printed: the median of each figure and the ratio working tree / reference (above 1 = faster);
# then, for each build on its own, the median over rounds of the hosted block-16 and block-32
# figures divided by the same round's block-512 figure.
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

# name -> one value per round, for each side
declare -A figures

engineRun() { # side
    local out
    out="$("$scratch/$1-build/benchmarks/engine_benchmarks" --benchmark_filter="$engineFilter" --benchmark_min_time=0.3 \
        --benchmark_format=csv 2>/dev/null)"
    while IFS=, read -r name value; do
        figures["$1 engine $name"]+="$value "
    done < <(python3 -c '
import csv, sys
rows = list(csv.reader(sys.stdin))
header = rows[0]
for row in rows[1:]:
    print(row[0].strip("\"") + "," + row[header.index("realtime_x")])
' <<<"$out")
}

hostedRun() { # side, case name, block size, settings
    local bundle line
    bundle="$(find "$scratch/$1-build" -maxdepth 4 -name '*.vst3' -type d | head -n 1)"
    # shellcheck disable=SC2086 # the settings are separate words
    line="$("$renderer" --plugin "$bundle" --noise "$noiseSeconds" --tail 0 --layout 7.1.4 --block "$3" $4 --quiet --timing)"
    figures["$1 hosted $2/$3"]+="$(sed -n 's/.*realtime_factor=\([0-9.]*\).*/\1/p' <<<"$line") "
}

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds ..." >&2
    sides=(ref work)
    ((round % 2 == 1)) || sides=(work ref)
    hold
    for side in "${sides[@]}"; do engineRun "$side"; done
    if [[ "$engineOnly" != 1 ]]; then
        for case in "${hostedCases[@]}"; do
            for block in "${hostedBlocks[@]}"; do
                for side in "${sides[@]}"; do hostedRun "$side" "${case%%:*}" "$block" "${case#*:}"; done
            done
        done
    fi
    release
done

printf '%-46s %12s %12s %8s\n' "real-time factor (median)" "reference" "working" "ratio"
for key in "${!figures[@]}"; do
    [[ "$key" == ref\ * ]] || continue
    name="${key#ref }"
    python3 - "$name" "${figures[$key]}" "${figures["work $name"]:-}" <<'EOF'
import statistics, sys
name, ref, work = sys.argv[1], [float(x) for x in sys.argv[2].split()], [float(x) for x in sys.argv[3].split()]
if ref and work:
    a, b = statistics.median(ref), statistics.median(work)
    print(f"{name:46s} {a:12.2f} {b:12.2f} {b / a:8.3f}")
EOF
done | sort -V

[[ "$engineOnly" != 1 ]] || exit 0
echo
printf '%-46s %12s %12s\n' "hosted, of the same build's block 512 (median)" "reference" "working"
for case in "${hostedCases[@]}"; do
    name="${case%%:*}"
    for block in 16 32; do
        python3 - "$name/$block : $name/512" "${figures["ref hosted $name/$block"]}" "${figures["ref hosted $name/512"]}" \
            "${figures["work hosted $name/$block"]}" "${figures["work hosted $name/512"]}" <<'EOF'
import statistics, sys
name = sys.argv[1]
def ratio(small, large):
    # round by round: both figures of a round were taken moments apart
    return statistics.median(s / l for s, l in zip(map(float, small.split()), map(float, large.split())))
print(f"{name:46s} {ratio(sys.argv[2], sys.argv[3]):12.3f} {ratio(sys.argv[4], sys.argv[5]):12.3f}")
EOF
    done
done
