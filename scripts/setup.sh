#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing smsdesk need.
# Idempotent: installs only what is missing, and does nothing when all is there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libxml2-dev libboost-dev
  nlohmann-json3-dev        # smsdesk-cli --json
  libssl-dev                # OpenSSL: HTTPS, the sandbox's password hashes, the tests' certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  gsoap libgsoap-dev        # the benchmark's contender: a gSOAP client made from the sandbox's WSDL
  fonts-dejavu-core         # DejaVu Sans: Persian glyphs for the window, at Tahoma's line height
  xvfb xauth imagemagick    # screenshots of the real window
  xdotool                   # types into and clicks the real window for those screenshots
  locales                   # a locale whose decimal separator is not ".", for the tests
  librsvg2-bin              # renders the icon's PNG sizes from its SVG
  dpkg-dev                  # the package's dependencies from its shared libraries
  lintian desktop-file-utils appstream  # checks of the package and its desktop files
  debootstrap               # a throwaway Debian root to install the package in
  clang libclang-rt-14-dev  # libFuzzer and clang's sanitizer runtimes, for the fuzz targets
  libsqlite3-dev            # the send journal
  libzip-dev                # reading XLSX recipient lists (a zip of sheet XML)
  libxlsxwriter-dev         # writing delivery reports as XLSX
  libcli11-dev              # smsdesk-cli's command line
  libcurl4-openssl-dev      # the sending benchmark's plain HTTP peer: libcurl's multi interface
  qt6-translations-l10n     # Qt's own Persian texts for the window's standard buttons
  python3-openpyxl          # the tests read the XLSX files the programs write, and write lists as spreadsheets do
  time                      # GNU time: the most memory one run of smsdesk-cli takes, in a test
  python3-pyatspi at-spi2-core dbus-x11  # the window's accessibility tree, read in a test
  libhowardhinnant-date-dev tzdata  # time zones of scheduled campaigns, from the system's database
  libsecret-1-dev           # passwords kept in the desktop's Secret Service (smsdesk-cli login)
  gnome-keyring dbus        # a real Secret Service on a private bus, for the tests of login
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

# The tests read numbers under a locale that writes "," as its decimal separator.
test_locale=de_DE.UTF-8

have_test_locale() { locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; }

if [ ${#missing[@]} -eq 0 ] && have_test_locale; then
  exit 0
fi

echo "setup: installing ${missing[*]:-the test locale $test_locale}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: run this script as root (or install sudo), or install them yourself with:" >&2
    echo "       apt-get install ${missing[*]}" >&2
    exit 1
  fi
else
  sudo=()
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! have_test_locale; then
  "${sudo[@]}" localedef -i de_DE -f UTF-8 "$test_locale"
fi
