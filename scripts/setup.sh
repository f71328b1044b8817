#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, builds both plug-ins in Release
# and installs them into the user's plug-in folders (~/.vst3 and ~/.lv2).
#
# The editors' display typeface (fonts-comfortaa) is compiled into the plug-ins; every other
# text uses the system's default font, so the tests need one installed with fontconfig's
# configuration. Xvfb gives the tests that open hosted editors an X display.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VQK_BUILD_DIR:-$root/build}"

packages=(
    build-essential cmake pkg-config
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libpng-dev libjpeg-dev zlib1g-dev
    libfftw3-dev libmysofa-dev libmysofa1 libboost-dev
    libgtest-dev googletest libbenchmark-dev
    hdf5-tools netcdf-bin
    fonts-comfortaa fonts-dejavu-core fontconfig fontconfig-config
    xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"

install_bundle() {
    local bundle="$1" dest="$2"
    [ -e "$bundle" ] || return 0
    mkdir -p "$dest"
    rm -rf "$dest/$(basename "$bundle")"
    cp -R "$bundle" "$dest/"
    echo "Installed $(basename "$bundle") into $dest"
}

while IFS= read -r bundle; do
    install_bundle "$bundle" "$HOME/.vst3"
done < <(find "$build/source" -type d -name "*.vst3" -path "*_artefacts/Release/VST3/*" -prune)

while IFS= read -r bundle; do
    install_bundle "$bundle" "$HOME/.lv2"
done < <(find "$build/source" -type d -name "*.lv2" -path "*_artefacts/Release/LV2/*" -prune)
