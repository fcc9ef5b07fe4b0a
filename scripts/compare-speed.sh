#!/usr/bin/env bash
# Compares the speed of the working tree with a reference revision in one run, so the figures
# are ratios of runs taken side by side rather than absolute times from different sessions.
#
#   scripts/compare-speed.sh [REVISION] [ROUNDS]
#
# REVISION (default: the merge base with main) is built in a temporary worktree. Both builds
# then run in turn, reference and working tree alternating, ROUNDS times (default 5):
#   - engine: the engine benchmark's real-time factor (audio seconds per CPU second);
#   - hosted (unless ENGINE_ONLY=1): the command-line renderer loading each build's VST3 and
#     rendering NOISE_SECONDS (default 20) of 7.1.4 noise, timed as CPU seconds of the process.
# Printed: the median of each figure and the ratio working tree / reference (above 1 = faster).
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
# Both sides run the working tree's benchmark: the same measurement of two engines.
cp benchmarks/EngineBenchmarks.cpp "$scratch/ref/benchmarks/EngineBenchmarks.cpp"

build() { # source folder, build folder
    local options=(-DCMAKE_BUILD_TYPE=Release -DHOV_BUILD_TESTS=OFF)
    local targets=(engine_benchmarks)
    if [[ "$engineOnly" == 1 ]]; then
        options+=(-DHOV_ENGINE_ONLY=ON)
    else
        targets+=(oriel-render)
    fi
    CCACHE_BASEDIR="$1" cmake -S "$1" -B "$2" -G Ninja "${options[@]}" >/dev/null
    CCACHE_BASEDIR="$1" locked cmake --build "$2" -j2 --target "${targets[@]}" >/dev/null
}
echo "building the reference ($reference) and the working tree ..." >&2
build "$scratch/ref" "$scratch/ref-build"
build "$root" "$scratch/work-build"

# name -> one value per round, for each side
declare -A figures

engineRound() { # side, build folder
    local out
    out="$("$2/benchmarks/engine_benchmarks" --benchmark_filter="$engineFilter" --benchmark_min_time=0.3 \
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

hostedCases=("default:" "all-features:--set clarityGuard=On --set binauralPreview=On --set duckerOn=On")
hostedRound() { # side, build folder
    local bundle
    bundle="$(find "$2" -maxdepth 4 -name '*.vst3' -type d | head -n 1)"
    for case in "${hostedCases[@]}"; do
        local name="${case%%:*}" sets="${case#*:}"
        for block in 16 32 64 512; do
            local seconds
            # shellcheck disable=SC2086 # the settings are separate words
            /usr/bin/time -o "$scratch/time" -f '%U %S' "$2/tools/render/oriel-render" --plugin "$bundle" \
                --noise "$noiseSeconds" --tail 0 --layout 7.1.4 --block "$block" $sets --quiet --out "$scratch/out.wav" >/dev/null
            seconds="$(awk '{ print $1 + $2 }' "$scratch/time")"
            figures["$1 hosted $name/$block"]+="$(python3 -c "print($noiseSeconds / $seconds)") "
        done
    done
}

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds ..." >&2
    hold
    for side in ref work; do
        engineRound "$side" "$scratch/$side-build"
        [[ "$engineOnly" == 1 ]] || hostedRound "$side" "$scratch/$side-build"
    done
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
done | sort
