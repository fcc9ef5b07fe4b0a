#!/usr/bin/env bash
# Regenerates what the user guide shows from the plug-in itself, so the guide stays true:
# - the version section: the version in VERSION and the names of its archives;
# - docs/images/compact.png, detail.png, detail-75.png, preset-menu.png, preset-menu-75.png: the
#   editor of a running 7.1.4 processor, with its preset menu open in the last two, at 75 % of its
#   designed size in the files named so;
# - docs/images/decay-classic-concert-hall.png and the per-zone decay table: the impulse
#   response of every factory preset in 7.1.4 at 48 kHz, measured through the built VST3 bundle;
# - docs/images/correlation-spread-0.png and correlation-spread-100.png: the speakers' tail
#   correlations of Classic Concert Hall in 7.1.4 for an impulse into C, at Spread 0 % and 100 %;
# - the preset library's tables: every library preset's stated and measured figures, rendered by
#   the engine in-process in 7.1.4 at 48 kHz and measured as the renderer measures;
# - the CPU table: the engine benchmark's real-time factor per layout.
# Only the marked generated sections of docs/user-guide.md are rewritten. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the tree are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="$PWD"

scripts/install-deps.sh

guide=docs/user-guide.md
images=docs/images
work=out/docs
mkdir -p "$images" "$work"

# The plug-in, the renderer and the snapshot tool. Builds that compile the framework take a
# machine-wide lock, so that two of them never run at once on a shared machine.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
flock /tmp/hov-juce-build.lock cmake --build build --target HalvornOrielVault_VST3 oriel-render editor_snapshot preset-library
# The engine alone for the benchmark, built the way its README section describes.
cmake -S . -B build-engine -G Ninja -DHOV_ENGINE_ONLY=ON -DCMAKE_BUILD_TYPE=Release
cmake --build build-engine --target engine_benchmarks

bundle="build/HalvornOrielVault_artefacts/Release/VST3/Halvorn Oriel Vault.vst3"

# Replaces the lines between "<!-- generated:NAME begin" and "<!-- generated:NAME end" in the
# guide with the contents of a file.
replace_section() {
    local name=$1 content=$2
    tools/release/replace-section.sh "$name" "$content" < "$guide" > "$work/guide.md"
    mv "$work/guide.md" "$guide"
}

echo "== version"
tools/release/guide-version.sh "$(tools/release/version.sh)" > "$work/version.md"
replace_section version "$work/version.md"

echo "== editor snapshots"
xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/editor-snapshot/editor_snapshot "$work/editor"
xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/editor-snapshot/editor_snapshot "$work/editor" --scale 0.75
cp "$work/editor/compact.png" "$work/editor/detail.png" "$work/editor/detail-75.png" \
    "$work/editor/preset-menu.png" "$work/editor/preset-menu-75.png" "$images/"

echo "== factory preset impulse responses"
presets=("Classic Concert Hall" "Chamber Room" "Warm Scoring Stage" "Intimate Acoustic Studio" "Cathedral Space")
decay_table="$work/preset-decay.md"
{
    echo "| Preset | Front (s) | Surround (s) | Rear (s) | Height (s) |"
    echo "|---|---|---|---|---|"
} > "$decay_table"
for preset in "${presets[@]}"; do
    slug=$(echo "$preset" | tr 'A-Z ' 'a-z-')
    build/tools/render/oriel-render --report --quiet --layout 7.1.4 --rate 48000 --preset "$preset" \
        --plugin "$bundle" --out "$work/$slug.wav"
    jq -r --arg preset "$preset" '
        def secs: if . == null then "-" else (. * 100 | round) / 100 | tostring | if test("\\.") then . else . + ".0" end
                                             | if test("\\.[0-9]$") then . + "0" else . end end;
        "| " + $preset + " | "
        + ([.zones[] | [.decaySettingSeconds, .t30Seconds, .t30MidBandSeconds] | map(secs) | join(" / ")] | join(" | ")) + " |"
    ' "$work/$slug.json" >> "$decay_table"
done
cp "$work/classic-concert-hall.png" "$images/decay-classic-concert-hall.png"
replace_section preset-decay "$decay_table"

echo "== tail correlation at Spread 0 % and 100 %"
for spread in 0 100; do
    build/tools/render/oriel-render --report --quiet --layout 7.1.4 --rate 48000 --preset "Classic Concert Hall" \
        --source C --set dryWet=100 --set duckerOn=Off --set spread=$spread --set diffusion=100 \
        --plugin "$bundle" --out "$work/spread-$spread.wav"
    cp "$work/spread-$spread-correlation.png" "$images/correlation-spread-$spread.png"
done

echo "== preset library"
library_table="$work/preset-library.md"
build/tools/render/preset-library --table > "$library_table"
replace_section preset-library "$library_table"

echo "== engine benchmark"
# Seven repetitions in random order, and each figure the best of its seven: a slow spell of a
# shared machine then spreads over every row, and a busy machine only ever slows a run down.
build-engine/benchmarks/engine_benchmarks --benchmark_repetitions=7 --benchmark_min_time=0.3 \
    --benchmark_enable_random_interleaving=true \
    --benchmark_format=json --benchmark_out="$work/benchmark.json" --benchmark_out_format=json > /dev/null
cpu_table="$work/cpu.md"
cpu_model=$(grep -m1 "model name" /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//' || true)
# The best repetition of each case, with its benchmark, layout code and host block size from its
# run name, in table order.
best='[ .benchmarks[] | select(.run_type == "iteration") ] | group_by(.run_name) | map(max_by(.realtime_x))
    | map(. + { bench: (.run_name | split("/")[0]), layout: (.run_name | split("/")[1] | tonumber),
                block: (.run_name | split("/")[2] | tonumber) })
    | map(. + { order: ({"processLayout": 0, "processLayoutAllFeatures": 1, "processLayoutEverythingSweeps": 2, "processLayoutFilled": 3}[.bench]) })
    | sort_by(.order, .layout, .block) | .[]'
factor='(.realtime_x | round | tostring) + " ×"'
share='((1000 / .realtime_x | round) / 10 | tostring | if test("\\.") then . else . + ".0" end) + " %"'
{
    echo "| Layout | Channels | Real-time factor | Share of one core per instance |"
    echo "|---|---|---|---|"
    jq -r "$best"' | select(.block == 512)
        | [ ({"processLayout": (.label | split(" block")[0]),
              "processLayoutAllFeatures": "7.1.4, Cathedral Space with clarity guard and binaural preview on",
              "processLayoutEverythingSweeps": "7.1.4, the same with every continuous control moving at once",
              "processLayoutFilled": ((.label | split(" block")[0])
                  + (if (.run_name | split("/")[3]) == "0" then ", Classic Concert Hall with Spread at 100 %"
                     else ", Classic Concert Hall with Spread and Diffusion at 100 %" end))}[.bench]),
            ([1, 2, 6, 8, 10, 12, 0, 5, 7, 8, 10, 9, 11, 14, 16][.layout] | tostring),
            '"$factor"', '"$share"' ]
        | "| " + join(" | ") + " |"
    ' "$work/benchmark.json"
    echo
    jq -r --slurp "[ .[0] | $best | select(.bench == \"processLayout\" and .block == 512) ]
        | (map(select(.layout == 14))[0].realtime_x / map(select(.layout == 5))[0].realtime_x * 100 | round / 100) as \$ratio
        | \"9.1.6 (16 channels) runs at \" + (\$ratio | tostring) + \" times the real-time factor of 7.1.4 (12 channels).\"
    " "$work/benchmark.json"
    echo
    echo "Smaller host buffers, 7.1.4 (the reverb alone; the host's own work per buffer comes on top):"
    echo
    echo "| Buffer (samples) | Default preset | Cathedral Space with clarity guard and binaural preview on |"
    echo "|---|---|---|"
    jq -r --slurp "[ .[0] | $best | select(.layout == 5 and (.bench == \"processLayout\" or .bench == \"processLayoutAllFeatures\")) ]
        | group_by(.block)[]
        | \"| \" + (.[0].block | tostring) + \" | \"
          + (map(select(.bench == \"processLayout\"))[0] | $factor) + \" | \"
          + (map(select(.bench == \"processLayoutAllFeatures\"))[0] | $factor) + \" |\"
    " "$work/benchmark.json"
    echo
    echo "Measured on: ${cpu_model:-unknown processor}, $(date -u +%Y-%m-%d)."
} > "$cpu_table"
replace_section cpu "$cpu_table"

echo "== done"
ls -l "$images"
