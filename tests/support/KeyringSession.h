// The first lines of a shell script run under dbus-run-session that wants the Secret Service:
// gnome-keyring-daemon started with its keyring unlocked, then waited for until it owns its
// bus name. It takes the name a moment after --unlock returns; a program asking sooner has the
// bus start a second daemon, whose keyring is locked.
#pragma once

namespace test_support {

inline constexpr char kUnlockedKeyringScript[] =
    "echo keyring-pass | gnome-keyring-daemon --unlock --components=secrets >/dev/null\n"
    "for wait in $(seq 100); do\n"
    "  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \\\n"
    "    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q true && break\n"
    "  sleep 0.05\n"
    "done\n";

}  // namespace test_support
