"""Installs the client library (the component `dev`) into a throwaway prefix, checks that its
headers include nothing but each other and the C++ library, builds examples/ against it as an
outside project twice, with find_package(smsdesk) and with pkg-config, and runs each credit
program against a sandbox: the demo account's credit, wrong credentials, and no service."""
import argparse
import os
import pathlib
import re
import shlex
import socket
import subprocess
import sys
import tempfile

DEMO_USER = "demo"
DEMO_PASSWORD = "demo-pass"


def run(command, **options):
    """Runs a command; its output is shown when it fails."""
    done = subprocess.run(command, capture_output=True, text=True, timeout=180, **options)
    if done.returncode != 0:
        sys.exit(f"FAILED ({done.returncode}): {shlex.join(map(str, command))}\n"
                 f"{done.stdout}{done.stderr}")
    return done


def check_headers(include_dir):
    """A public header includes another of smsdesk/ or a standard C++ header: never a C
    library's (libxml2, OpenSSL, the system's), which an outside build may not have."""
    headers = sorted(include_dir.glob("smsdesk/*.h"))
    if not headers:
        sys.exit(f"FAILED: no headers installed under {include_dir}/smsdesk")
    for header in headers:
        for line in header.read_text(encoding="utf-8").splitlines():
            included = re.match(r"\s*#\s*include\s*([<\"])([^>\"]+)[>\"]", line)
            if not included:
                continue
            quote, name = included.groups()
            own = quote == "<" and name.startswith("smsdesk/") and (include_dir / name).is_file()
            standard = quote == "<" and re.fullmatch(r"[a-z_]+", name)
            if not (own or standard):
                written = f"<{name}>" if quote == "<" else f'"{name}"'
                sys.exit(f"FAILED: {header.name} includes {written}: not smsdesk/ or the C++ library")
    return len(headers)


def demo_credit(accounts):
    """The demo account's credit as its accounts file gives it."""
    account = None
    for line in pathlib.Path(accounts).read_text(encoding="utf-8").splitlines():
        words = line.split()
        if len(words) >= 2 and words[0] == "account":
            account = words[1]
        elif len(words) >= 2 and words[0] == "credit" and account == DEMO_USER:
            return words[1]
    sys.exit(f"FAILED: no credit for {DEMO_USER} in {accounts}")


def closed_endpoint():
    """An endpoint on a loopback port that nothing listens on once this returns."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    return f"http://127.0.0.1:{port}/SendService.svc"


def check_credit_program(program, endpoint, credit):
    def ask(user, password, url):
        environment = dict(os.environ, SMSDESK_PASSWORD=password)
        return subprocess.run([program, url, user], capture_output=True, text=True, timeout=60,
                              env=environment)

    asked = ask(DEMO_USER, DEMO_PASSWORD, endpoint)
    if asked.returncode != 0 or float(asked.stdout) != float(credit):
        sys.exit(f"FAILED: {program} printed {asked.stdout!r} {asked.stderr!r} "
                 f"(status {asked.returncode}), not the demo credit {credit}")
    wrong = ask(DEMO_USER, "not-the-password", endpoint)
    if wrong.returncode != 0 or wrong.stdout.strip() != "-1":
        sys.exit(f"FAILED: wrong credentials gave {wrong.stdout!r} {wrong.stderr!r}, not -1")
    nobody = ask(DEMO_USER, DEMO_PASSWORD, closed_endpoint())
    if nobody.returncode != 1 or not nobody.stderr.startswith("credit: connect: "):
        sys.exit(f"FAILED: a closed port gave status {nobody.returncode} and {nobody.stderr!r}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("build", "examples", "sandbox", "accounts", "cxx"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("--cxx-flags", default="")
    parser.add_argument("--linker-flags", default="")
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="smsdesk-library-") as scratch:
        scratch = pathlib.Path(scratch)
        prefix = scratch / "prefix"
        run(["cmake", "--install", arguments.build, "--component", "dev", "--prefix", prefix])
        count = check_headers(prefix / "include")

        # With find_package(smsdesk), as examples/CMakeLists.txt is written.
        outside = scratch / "cmake-build"
        run(["cmake", "-S", arguments.examples, "-B", outside, f"-DCMAKE_PREFIX_PATH={prefix}",
             f"-DCMAKE_CXX_COMPILER={arguments.cxx}", f"-DCMAKE_CXX_FLAGS={arguments.cxx_flags}",
             f"-DCMAKE_EXE_LINKER_FLAGS={arguments.linker_flags}"])
        run(["cmake", "--build", outside])

        # With pkg-config alone.
        modules = list(prefix.rglob("pkgconfig/smsdesk.pc"))
        if len(modules) != 1:
            sys.exit(f"FAILED: {len(modules)} smsdesk.pc under {prefix}")
        environment = dict(os.environ, PKG_CONFIG_PATH=str(modules[0].parent))
        flags = run(["pkg-config", "--cflags", "--libs", "smsdesk"], env=environment).stdout.split()
        with_pkg_config = scratch / "credit-pkg-config"
        run([arguments.cxx, "-std=c++20", *arguments.cxx_flags.split(),
             pathlib.Path(arguments.examples) / "credit.cpp", "-o", with_pkg_config, *flags,
             *arguments.linker_flags.split()])

        sandbox = subprocess.Popen([arguments.sandbox, "--accounts", arguments.accounts,
                                    "--listen", "127.0.0.1:0"],
                                   stdout=subprocess.PIPE, text=True)
        try:
            line = sandbox.stdout.readline()
            if not line.startswith("smsdesk-sandbox listening on "):
                sys.exit(f"FAILED: the sandbox said {line!r}")
            endpoint = line.split(" on ", 1)[1].strip()
            credit = demo_credit(arguments.accounts)
            for program in (outside / "credit", with_pkg_config):
                check_credit_program(program, endpoint, credit)
        finally:
            sandbox.terminate()
            sandbox.wait(timeout=30)
    print(f"{count} headers installed; credit built with find_package and with pkg-config, "
          f"each asked the sandbox for the demo credit {credit}")


if __name__ == "__main__":
    main()
