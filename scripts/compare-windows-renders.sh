#!/usr/bin/env bash
# Renders the impulse response of every factory preset in 7.1.4 at 48 kHz through the Linux
# bundle (build/) and through the Windows bundle under Wine (build-windows/), each loaded by its
# own oriel-render as a host loads it, and fails unless the two WAV files of every preset are
# byte-identical. Run after scripts/test.sh and scripts/build-windows.sh --test.
set -euo pipefail
cd "$(dirname "$0")/.."

linux_render=build/tools/render/oriel-render
linux_bundle="build/HalvornOrielVault_artefacts/Release/VST3/Halvorn Oriel Vault.vst3"
windows_render=build-windows/tools/render/oriel-render.exe
windows_module="build-windows/HalvornOrielVault_artefacts/Release/VST3/Halvorn Oriel Vault.vst3/Contents/x86_64-win/Halvorn Oriel Vault.vst3"
for f in "$linux_render" "$linux_bundle" "$windows_render" "$windows_module"; do
    [ -e "$f" ] || { echo "error: $f is missing; build both first" >&2; exit 1; }
done

export WINEPREFIX="${WINEPREFIX:-$HOME/.cache/halvorn-oriel-vault/wine}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

out=build-windows/render-comparison
rm -rf "$out"
mkdir -p "$out"

passed=0
failed=0
for preset in "Classic Concert Hall" "Chamber Room" "Warm Scoring Stage" "Intimate Acoustic Studio" "Cathedral Space"; do
    name=$(echo "$preset" | tr 'A-Z ' 'a-z-')
    args=(--impulse --layout 7.1.4 --rate 48000 --preset "$preset" --quiet)
    "$linux_render" "${args[@]}" --plugin "$linux_bundle" --out "$out/$name-linux.wav"
    # Relative paths: the framework resolves them against Wine's current folder, on drive Z:.
    xvfb-run -a /usr/lib/wine/wine64 "$windows_render" "${args[@]}" --plugin "$windows_module" \
        --out "$out/$name-windows.wav"
    if cmp -s "$out/$name-linux.wav" "$out/$name-windows.wav"; then
        echo "identical: $preset ($(stat -c %s "$out/$name-linux.wav") bytes)"
        passed=$((passed + 1))
    else
        echo "DIFFERENT: $preset" >&2
        failed=$((failed + 1))
    fi
done
echo "renders: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
