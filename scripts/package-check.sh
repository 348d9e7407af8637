#!/usr/bin/env bash
# Checks the Debian packages as a user gets them. It builds them (scripts/package.sh); lintian
# finds no error in them; then, in a throwaway Debian 12 root made with debootstrap under build/
# (never on this machine itself), smsdesk installs with apt-get, its desktop entry and AppStream
# file validate, its programs run from /usr/bin, the window opens on a virtual display and is
# photographed; smsdesk-dev installs beside it and the example builds in the root against it,
# with CMake and with pkg-config, and asks the installed sandbox; and apt-get remove takes away
# every file the installs added.
# Needs root (debootstrap, chroot) and Debian's mirror; takes about two minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly work=build/package-check
readonly root=$work/root
readonly window_title='SMS Web Service Sample Client'

started=$SECONDS
passed=0
step() { echo "package-check: $* ($((SECONDS - started)) s)"; }
pass() { passed=$((passed + 1)); }
fail() {
  echo "package-check: FAILED: $*" >&2
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  # debootstrap and chroot need root.
  command -v sudo >/dev/null 2>&1 || fail "run as root: the throwaway root is made with debootstrap and chroot"
  exec sudo --preserve-env=CMAKE_BUILD_PARALLEL_LEVEL bash "$PWD/scripts/package-check.sh" "$@"
fi

# The root takes Debian 12's packages from where this machine takes them (main, its updates
# and security archives).
debian_sources=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
  awk '$2 ~ /^bookworm(-updates|-security)?$/ && $3 == "main"' | LC_ALL=C sort -u)
mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$debian_sources")
[ -n "$mirror" ] || fail "this machine's apt has no source of Debian 12 (bookworm) main"

xvfb_pid=
sandbox_pid=
stop_and_unmount() {
  if [ -n "$sandbox_pid" ]; then kill "$sandbox_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if mountpoint -q "$root/proc"; then umount "$root/proc"; fi
}
trap stop_and_unmount EXIT

bash scripts/package.sh
deb=$(ls build/smsdesk_*_amd64.deb)
deb_name=$(basename "$deb")
dev_deb=$(ls build/smsdesk-dev_*_amd64.deb)
dev_deb_name=$(basename "$dev_deb")
version=$(dpkg-deb --field "$deb" Version)
[ "$(dpkg-deb --field "$dev_deb" Version)" = "$version" ] || fail "$dev_deb_name is not of version $version"
pass

step "lintian on $deb_name and $dev_deb_name (errors fail; warnings are printed)"
lintian --fail-on error "$deb" "$dev_deb"
pass

step "making a throwaway Debian 12 root in $root"
stop_and_unmount  # of a run that was interrupted
rm -rf --one-file-system "$work"
mkdir -p "$work"
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 20 "$work/debootstrap.log" >&2
  fail "debootstrap did not make the root; its log is $work/debootstrap.log"
fi
awk '{ print "deb " $1 " " $2 " " $3 }' <<<"$debian_sources" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
cp "$deb" "$dev_deb" "$root/tmp/"
cp -r examples "$root/tmp/examples"

# Runs a command in the root with a clean environment.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# Every path of the root's system, leaving out what programs and apt write as they run.
snapshot() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./run \
      -o -path ./tmp -o -path ./root -o -path ./var/tmp -o -path ./var/log -o -path ./var/cache \
      -o -path ./var/lib/apt -o -path ./var/lib/dpkg \) -prune -o -print) |
    sed -e 's#^\.##' -e '/^$/d' | LC_ALL=C sort
}

step "installing both packages' dependencies and what builds a C++ program (no recommended packages)"
in_root apt-get update -qq >"$work/apt.log" 2>&1 || fail "apt-get update in the root; see $work/apt.log"
depends="$(dpkg-deb --field "$deb" Depends), $(dpkg-deb --field "$dev_deb" Depends), g++, make, cmake, pkg-config"
in_root apt-get satisfy -y -qq --no-install-recommends "$depends" >>"$work/apt.log" 2>&1 ||
  fail "the packages' dependencies ($depends) do not install; see $work/apt.log"
snapshot >"$work/files-before.txt"
in_root dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$work/packages-before.txt"

step "apt-get install ./$deb_name"
in_root sh -c "cd /tmp && apt-get install -y -qq --no-install-recommends ./$deb_name" >>"$work/apt.log" 2>&1 ||
  fail "apt-get install ./$deb_name; see $work/apt.log"
snapshot >"$work/files-installed.txt"
in_root dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$work/packages-installed.txt"
new_packages=$(LC_ALL=C comm -13 "$work/packages-before.txt" "$work/packages-installed.txt")
[ "$new_packages" = smsdesk ] || fail "installing added these packages, not smsdesk alone: $new_packages"

in_root dpkg-query -L smsdesk | sed '/^\/\.$/d' | LC_ALL=C sort >"$work/package-paths.txt"
LC_ALL=C comm -13 "$work/files-before.txt" "$work/files-installed.txt" >"$work/files-added.txt"
untracked=$(LC_ALL=C comm -23 "$work/files-added.txt" "$work/package-paths.txt")
[ -z "$untracked" ] || fail "the install added files that are not the package's: $untracked"
for path in /usr/bin/smsdesk /usr/bin/smsdesk-cli /usr/bin/smsdesk-sandbox \
  /usr/share/applications/smsdesk.desktop /usr/share/metainfo/net.smsdesk.smsdesk.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/smsdesk.svg /usr/share/icons/hicolor/48x48/apps/smsdesk.png \
  /usr/share/man/man1/smsdesk.1.gz /usr/share/man/man1/smsdesk-cli.1.gz \
  /usr/share/man/man1/smsdesk-sandbox.1.gz /usr/share/smsdesk/demo-accounts.txt \
  /usr/share/bash-completion/completions/smsdesk-cli \
  /usr/lib/systemd/user/smsdesk-due.service /usr/lib/systemd/user/smsdesk-due.timer; do
  grep -qxF "$path" "$work/files-added.txt" || fail "the install did not add $path"
done
echo "package-check: the install added $(wc -l <"$work/files-added.txt") paths, all of them the package's"
pass

step "validating the installed desktop entry and AppStream file"
desktop-file-validate "$root/usr/share/applications/smsdesk.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
pass

step "checking that every installed file names the package's version, $version"
# One version, the project's CMake version, reaches all of them.
grep -qF "<release version=\"$version\"" "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream file's release is not $version"
changelog_version=$(dpkg-parsechangelog --file "$root/usr/share/doc/smsdesk/changelog.gz" --show-field Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's latest version is $changelog_version"
for page in "$root"/usr/share/man/man1/smsdesk*.1.gz; do
  zcat "$page" | grep -q "^\.TH .* \"smsdesk $version\"" || fail "$(basename "$page") is not of smsdesk $version"
done
pass

step "running the programs from /usr/bin (without a display)"
printed=$(in_root /usr/bin/smsdesk --version) || fail "smsdesk --version"
[ "$printed" = "smsdesk $version" ] || fail "smsdesk --version printed \"$printed\", not \"smsdesk $version\""
in_root /usr/bin/smsdesk --help >"$work/smsdesk-help.txt" || fail "smsdesk --help"
grep -q -- '--endpoint' "$work/smsdesk-help.txt" || fail "smsdesk --help lists no options"
printed=$(in_root /usr/bin/smsdesk-cli --version) || fail "smsdesk-cli --version"
[ "$printed" = "smsdesk-cli $version" ] ||
  fail "smsdesk-cli --version printed \"$printed\", not \"smsdesk-cli $version\""
in_root /usr/bin/smsdesk-sandbox --help >"$work/smsdesk-sandbox-help.txt" ||
  fail "smsdesk-sandbox --help"
grep -q -- '--accounts' "$work/smsdesk-sandbox-help.txt" || fail "smsdesk-sandbox --help lists no options"
pass

# Starts the installed sandbox on the installed demo accounts; it prints its address once it
# has loaded them and listens, which sets endpoint.
start_sandbox() {
  rm -f "$work/sandbox.fifo"
  mkfifo "$work/sandbox.fifo"
  chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/bin/smsdesk-sandbox \
    --accounts /usr/share/smsdesk/demo-accounts.txt --listen 127.0.0.1:0 \
    >"$work/sandbox.fifo" 2>"$work/sandbox-errors.log" &
  sandbox_pid=$!
  exec 4<"$work/sandbox.fifo"
  if ! read -r -t 30 sandbox_line <&4 || [[ $sandbox_line != "smsdesk-sandbox listening on http://"* ]]; then
    cat "$work/sandbox-errors.log" >&2
    fail "the sandbox did not serve the installed demo accounts within 30 s"
  fi
  endpoint=${sandbox_line#smsdesk-sandbox listening on }
  echo "package-check: the sandbox serves the demo accounts on $endpoint"
}
stop_sandbox() {
  kill "$sandbox_pid"
  wait "$sandbox_pid" || fail "the sandbox did not stop cleanly on SIGTERM"
  sandbox_pid=
  exec 4<&-
}

step "serving the installed demo accounts with the installed sandbox, asking it with the installed client"
start_sandbox
# The demo account's credit, as its accounts file gives it, asked for by the installed client.
demo_credit=$(awk '$1 == "account" { demo = ($2 == "demo") } demo && $1 == "credit" { print $2; exit }' \
  "$root/usr/share/smsdesk/demo-accounts.txt")
credit=$(in_root SMSDESK_USER=demo SMSDESK_PASSWORD=demo-pass /usr/bin/smsdesk-cli --endpoint "$endpoint" credit) ||
  fail "smsdesk-cli credit against the installed sandbox"
[[ -n $demo_credit && $credit == *"$demo_credit"* ]] ||
  fail "smsdesk-cli credit printed \"$credit\", not the demo account's ${demo_credit:-(none found)}"
echo "package-check: smsdesk-cli credit: $credit"
stop_sandbox
pass

step "finding the window's font in the root"
# The families the window asks for, in order, as its source names them; Tahoma, a Windows font,
# is not in Debian, so one of the others must come with the package's dependencies.
families=$(grep -o 'setFamilies({[^}]*})' src/ui/uMain.cpp | grep -o '"[^"]*"' | tr -d '"') ||
  fail "the window's font families are not found in src/ui/uMain.cpp"
found=
while read -r family; do
  if [ -n "$(in_root fc-list "$family" family)" ]; then found=$family && break; fi
done <<<"$families"
[ -n "$found" ] || fail "none of the window's fonts ($(echo $families)) is installed with the package"
echo "package-check: the window's font $found is installed"
pass

step "finding Qt's Persian translation in the root"
# The window loads it under a Persian locale, for the message boxes' own buttons.
qt_translation=/usr/share/qt6/translations/qtbase_fa.qm
[ -s "$root$qt_translation" ] || fail "$qt_translation is not installed with the package"
pass

step "opening the window on a virtual display"
# The root shares this machine's network namespace, so its programs reach the display through
# the X server's abstract socket; xdotool waits for the window to be mapped.
mkfifo "$work/display.fifo"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display.fifo" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 30 display <"$work/display.fifo" || fail "Xvfb did not start; see $work/xvfb.log"
mkdir -p -m 700 "$root/tmp/runtime-root"
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root LANG=C.UTF-8 DISPLAY=":$display" \
  XDG_RUNTIME_DIR=/tmp/runtime-root /usr/bin/smsdesk >"$work/window.log" 2>&1 &
window_pid=$!
window_id=$(DISPLAY=":$display" timeout 30 xdotool search --sync --onlyvisible --name "^$window_title\$" | head -n 1) ||
  true
if [ -z "$window_id" ]; then
  kill "$window_pid" 2>/dev/null || true
  cat "$work/window.log" >&2
  fail "the window did not open within 30 s"
fi
DISPLAY=":$display" import -window "$window_id" "$work/window.png"
kill "$window_pid"
wait "$window_pid" || true
colours=$(identify -format '%k' "$work/window.png")
[ "$colours" -ge 16 ] || fail "the window's picture has only $colours colours: nothing drawn?"
echo "package-check: the window's picture is $work/window.png ($(identify -format '%wx%h' "$work/window.png"))"
pass

step "apt-get install ./$dev_deb_name"
snapshot >"$work/files-before-dev.txt"
in_root sh -c "cd /tmp && apt-get install -y -qq --no-install-recommends ./$dev_deb_name" >>"$work/apt.log" 2>&1 ||
  fail "apt-get install ./$dev_deb_name; see $work/apt.log"
in_root dpkg-query -W -f='${Package}\n' | LC_ALL=C sort >"$work/packages-with-dev.txt"
new_packages=$(LC_ALL=C comm -13 "$work/packages-installed.txt" "$work/packages-with-dev.txt")
[ "$new_packages" = smsdesk-dev ] || fail "installing added these packages, not smsdesk-dev alone: $new_packages"
in_root dpkg-query -L smsdesk-dev | sed '/^\/\.$/d' | LC_ALL=C sort >"$work/dev-package-paths.txt"
snapshot | LC_ALL=C comm -13 "$work/files-before-dev.txt" - >"$work/dev-files-added.txt"
untracked=$(LC_ALL=C comm -23 "$work/dev-files-added.txt" "$work/dev-package-paths.txt")
[ -z "$untracked" ] || fail "the install added files that are not smsdesk-dev's: $untracked"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)  # of this machine, which built the package
for path in /usr/include/smsdesk/Client.h /usr/lib/$multiarch/libsmsdesk-service.a \
  /usr/lib/$multiarch/cmake/smsdesk/smsdeskConfig.cmake \
  /usr/lib/$multiarch/cmake/smsdesk/smsdeskConfigVersion.cmake \
  /usr/lib/$multiarch/pkgconfig/smsdesk.pc /usr/share/doc/smsdesk-dev/copyright; do
  grep -qxF "$path" "$work/dev-files-added.txt" || fail "the install did not add $path"
done
pass

step "building the example in the root against smsdesk-dev: with find_package(smsdesk) and with pkg-config"
in_root cmake -S /tmp/examples -B /tmp/examples-build >"$work/example-build.log" 2>&1 &&
  in_root cmake --build /tmp/examples-build >>"$work/example-build.log" 2>&1 ||
  fail "the example does not build with find_package(smsdesk); see $work/example-build.log"
in_root sh -c 'g++ -std=c++20 /tmp/examples/credit.cpp -o /tmp/credit-pkg-config $(pkg-config --cflags --libs smsdesk)' \
  >>"$work/example-build.log" 2>&1 || fail "the example does not build with pkg-config; see $work/example-build.log"
start_sandbox
for program in /tmp/examples-build/credit /tmp/credit-pkg-config; do
  credit=$(in_root SMSDESK_PASSWORD=demo-pass "$program" "$endpoint" demo) || fail "$program against the installed sandbox"
  [ "$credit" = "$demo_credit" ] || fail "$program printed \"$credit\", not the demo account's $demo_credit"
done
echo "package-check: the example, built both ways, read the demo credit $credit"
stop_sandbox
pass

step "apt-get remove smsdesk-dev smsdesk"
in_root apt-get remove -y -qq smsdesk-dev smsdesk >>"$work/apt.log" 2>&1 ||
  fail "apt-get remove smsdesk-dev smsdesk; see $work/apt.log"
snapshot >"$work/files-removed.txt"
if ! diff -u "$work/files-before.txt" "$work/files-removed.txt" >"$work/files-left.diff"; then
  cat "$work/files-left.diff" >&2
  fail "the root after removing the package differs from the root before installing it"
fi
echo "package-check: removing the packages took away all $(($(wc -l <"$work/files-added.txt") + $(wc -l <"$work/dev-files-added.txt"))) paths"
pass

step "the scheduled campaigns' systemd user units, as systemd reads them"
# Last, on a root thrown away after: systemd is not one of the package's dependencies.
in_root sh -c "cd /tmp && apt-get install -y -qq --no-install-recommends systemd ./$deb_name" >>"$work/apt.log" 2>&1 ||
  fail "apt-get install systemd ./$deb_name; see $work/apt.log"
in_root sh -c 'mkdir -p -m 700 /tmp/runtime-units && XDG_RUNTIME_DIR=/tmp/runtime-units systemd-analyze --user verify \
  --man=no /usr/lib/systemd/user/smsdesk-due.timer /usr/lib/systemd/user/smsdesk-due.service' ||
  fail "systemd-analyze --user verify refuses smsdesk-due.timer or smsdesk-due.service"
echo "package-check: systemd-analyze --user verify accepts smsdesk-due.timer and smsdesk-due.service"
pass

stop_and_unmount
rm -rf --one-file-system "$root"
step "the packages $deb_name and $dev_deb_name (version $version) passed every check"
echo "package-check: $passed passed, 0 failed"
