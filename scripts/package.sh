#!/usr/bin/env bash
# Builds the Debian packages build/smsdesk_VERSION_amd64.deb (the programs) and
# build/smsdesk-dev_VERSION_amd64.deb (the client library for other programs) with CPack, from
# a build tree of its own (build/deb): installed under /usr, with Debian's usual compiler and
# linker flags (optimised, hardened), without the tests and benchmarks. The normal build/ is
# left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

readonly build_dir=build/deb
readonly jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# What a Debian package build uses: optimisation, debugging information (stripped into
# nothing by CPack), fortified functions, a stack protector, read-only relocations bound now.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxx_flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
linker_flags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S . -B "$build_dir" \
  -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxx_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" \
  -DBUILD_TESTING=OFF \
  -DSMSDESK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs"

rm -f build/smsdesk_*_amd64.deb build/smsdesk-dev_*_amd64.deb
(cd "$build_dir" && cpack -G DEB)
mv "$build_dir"/cpack/smsdesk_*_amd64.deb "$build_dir"/cpack/smsdesk-dev_*_amd64.deb build/
echo "package: built $(ls build/smsdesk_*_amd64.deb build/smsdesk-dev_*_amd64.deb)"
