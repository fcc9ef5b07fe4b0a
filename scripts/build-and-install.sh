#!/usr/bin/env bash
# Builds the plug-in, installs the VST3 bundle where Linux hosts look for it (~/.vst3), writes
# the release archive out/Halvorn-Oriel-Vault-<version>-linux-x64.tar.gz and beside it the source
# archive out/Halvorn-Oriel-Vault-<version>-source.tar.gz (the corresponding source the first one's
# README.txt points to), then loads the installed bundle as a host would and measures the impulse
# response of every factory preset in 7.1.4 at 48 kHz into out/ (tables on screen, .json, .png and
# .wav files).
set -euo pipefail
cd "$(dirname "$0")/.."
# Paths inside the tree are hashed relative to it, so every clone shares the compiler cache.
export CCACHE_BASEDIR="$PWD"

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target HalvornOrielVault_VST3 oriel-render

bundle="build/HalvornOrielVault_artefacts/Release/VST3/Halvorn Oriel Vault.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Halvorn Oriel Vault.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/Halvorn Oriel Vault.vst3"
archive=$(tools/release/make-archive.sh linux "$bundle" out)
echo "Wrote $archive"
source_archive=$(tools/release/make-source-archive.sh out)
echo "Wrote $source_archive"

mkdir -p out
for preset in "Classic Concert Hall" "Chamber Room" "Warm Scoring Stage" "Intimate Acoustic Studio" "Cathedral Space"; do
    name=$(echo "$preset" | tr 'A-Z ' 'a-z-')
    echo
    build/tools/render/oriel-render --report --layout 7.1.4 --rate 48000 --preset "$preset" --out "out/$name.wav"
done
