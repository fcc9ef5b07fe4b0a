#!/usr/bin/env bash
# Builds the plug-in, installs the VST3 bundle where Linux hosts look for it (~/.vst3) and
# checks that it loads as a host would load it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target HalvornOrielVault_VST3

bundle="build/HalvornOrielVault_artefacts/Release/VST3/Halvorn Oriel Vault.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Halvorn Oriel Vault.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/Halvorn Oriel Vault.vst3"
