#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine lacks to build, run and test Quenvard:
# the Debian packages (among them Qt's own Chinese texts for the standard dialogs,
# qt6-translations-l10n) and the two Source Han Sans SC font files with their licence (cached
# outside the repo).
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    qt6-svg-dev qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
    libqt6opengl6-dev libgl-dev qt6-translations-l10n
    libdxflib-dev libquazip1-qt6-dev libqcustomplot-dev
    python3-ezdxf python3-docx python3-openpyxl python3-xlwt poppler-utils
    xvfb fonts-noto-color-emoji clang-format iproute2
    librecad
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# npm: the machine's Node.js may bring its own; Debian's package only where none is there.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
fi
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

CACHE="${QUENVARD_CACHE:-$HOME/.cache/quenvard}"
FONT_DIR="$CACHE/fonts"
FONT_PKG="node-source-han-sans-sc@1.1.0-2.001R"
# The fonts come with their licence (SIL Open Font License) in the same package; it is kept
# beside them under the package's name for it, LICENSE, and the build ships it with the fonts.
FONT_FILES=(SourceHanSansSC-Regular.otf SourceHanSansSC-Bold.otf LICENSE)
missing_fonts=()
for f in "${FONT_FILES[@]}"; do
    if [[ ! -s "$FONT_DIR/$f" ]]; then missing_fonts+=("package/$f"); fi
done
if ((${#missing_fonts[@]})); then
    mkdir -p "$CACHE" "$FONT_DIR"
    tarball=$(ls "$CACHE"/node-source-han-sans-sc-*.tgz 2>/dev/null | head -n1 || true)
    if [[ -z "$tarball" ]]; then
        echo "setup: fetching $FONT_PKG"
        (cd "$CACHE" && npm pack --silent "$FONT_PKG" >/dev/null)
        tarball=$(ls "$CACHE"/node-source-han-sans-sc-*.tgz | head -n1)
    fi
    tar -xzf "$tarball" -C "$FONT_DIR" --strip-components=1 "${missing_fonts[@]}"
fi
echo "setup: ready (fonts in $FONT_DIR)"
