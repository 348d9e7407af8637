#!/usr/bin/env python3
"""Checks the README and the guide in docs/ the way a reader would meet their faults:
a relative link that leads nowhere, a smsdesk-cli example that names an option the
program does not have, an option of the program's help that the guide never explains,
and a README that has grown past a front page."""

import argparse
import re
import shlex
import subprocess
import sys
from pathlib import Path

LINK = re.compile(r"(?<!\!)\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)|\!\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^(\s*)(```+|~~~+)\s*([A-Za-z0-9_-]*)")
SHELL_LANGUAGES = {"console", "sh", "bash", "shell"}
COMMAND_ENDS = {"|", "||", "&&", ";", ">", ">>", "<", "2>", "2>&1", "&"}


def heading_anchors(text):
    """GitHub's anchors: lower case, punctuation dropped, spaces to hyphens, repeats numbered."""
    anchors, seen = set(), {}
    in_code = False
    for line in text.splitlines():
        if FENCE.match(line):
            in_code = not in_code
            continue
        if in_code:
            continue
        match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match:
            continue
        slug = re.sub(r"[^\w\- ]", "", match.group(1).strip().lower().replace("`", ""))
        slug = slug.replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else f"{slug}-{count}")
    return anchors


def without_code(text):
    """The text with fenced blocks and inline code blanked, so links inside them don't count."""
    kept, in_code = [], False
    for line in text.splitlines():
        if FENCE.match(line):
            in_code = not in_code
            kept.append("")
            continue
        kept.append("" if in_code else re.sub(r"`[^`]*`", "", line))
    return kept


def broken_links(page, root):
    problems = []
    for number, line in enumerate(without_code(page.read_text(encoding="utf-8")), start=1):
        for match in LINK.finditer(line):
            target = match.group(1) or match.group(2)
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # an address outside the repository
            path_part, _, anchor = target.partition("#")
            destination = (page.parent / path_part).resolve() if path_part else page
            where = f"{page.relative_to(root)}:{number}: {target}"
            if not destination.exists():
                problems.append(f"{where}: no such file")
            elif anchor and destination.suffix == ".md":
                if anchor not in heading_anchors(destination.read_text(encoding="utf-8")):
                    problems.append(f"{where}: no heading with that anchor")
    return problems


def shell_blocks(page):
    """(line number, language, line) for every line of a console or sh block."""
    language = None
    for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), start=1):
        fence = FENCE.match(line)
        if fence:
            language = None if language is not None else (fence.group(3) or "").lower()
            continue
        if language in SHELL_LANGUAGES:
            yield number, language, line


def cli_invocations(language, line):
    """The argument lists of every smsdesk-cli run on one line of a shell block."""
    text = line.strip()
    if language == "console":
        if not text.startswith("$ "):
            return []  # the program's output, not a command
        text = text[2:]
    text = text.split(" #", 1)[0] if not text.startswith("#") else ""
    try:
        words = shlex.split(text, comments=False)
    except ValueError:
        words = text.split()
    runs, current = [], None
    for word in words:
        if current is not None and (word in COMMAND_ENDS or word.startswith((">", "2>"))):
            runs.append(current)
            current = None
        elif current is not None:
            current.append(word)
        elif Path(word).name == "smsdesk-cli":
            current = []
    if current is not None:
        runs.append(current)
    return runs


class CliHelp:
    """The options smsdesk-cli's own help names, per command and in common."""

    def __init__(self, executable):
        self.executable = executable
        self.cache = {}

    def text(self, command, action=""):
        key = (command, action)
        if key not in self.cache:
            arguments = [self.executable] + [w for w in (command, action) if w] + ["--help"]
            done = subprocess.run(arguments, capture_output=True, text=True, timeout=30)
            self.cache[key] = done.stdout + done.stderr
        return self.cache[key]

    def actions(self, command):
        """The actions a command's help lists under "Actions of COMMAND:" (campaign's new, run...)."""
        if not command:
            return []
        listing = self.text(command).split(f"Actions of {command}:", 1)
        if len(listing) < 2:
            return []
        return re.findall(r"^  ([a-z][a-z-]*)", listing[1].split("\n\n", 1)[0], flags=re.M)

    def knows(self, command, option, action=""):
        pattern = re.compile(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])")
        return bool(pattern.search(self.text(command, action)) or pattern.search(self.text("")))


def unknown_options(page, root, help):
    problems = []
    for number, language, line in shell_blocks(page):
        for arguments in cli_invocations(language, line):
            words = [a for a in arguments if not a.startswith("-")]
            command = words[0] if words else ""
            command = command if re.fullmatch(r"[a-z][a-z-]*", command) else ""
            # A command with actions takes the options of the action named after it.
            action = words[1] if command and len(words) > 1 and words[1] in help.actions(command) else ""
            for argument in arguments:
                if not argument.startswith("--") or argument == "--":
                    continue
                option = argument.split("=", 1)[0]
                if not help.knows(command, option, action):
                    name = " ".join(w for w in (command, action) if w) or "(no command)"
                    problems.append(f"{page.relative_to(root)}:{number}: smsdesk-cli "
                                    f"{name} has no option {option}")
    return problems


OPTION = re.compile(r"(?<![\w-])--[a-z][a-z-]*")


def commands_of(help):
    """The command names listed under "Commands:" in the program's help."""
    listing = help.text("").split("Commands:", 1)[-1].split("\n\n", 1)[0]
    return re.findall(r"^  ([a-z][a-z-]*)", listing, flags=re.M)


def undocumented_options(root, help, pages):
    """Options the program's help names that the guide's pages never mention."""
    guide = "\n".join((root / "docs" / page).read_text(encoding="utf-8") for page in pages)
    named = set(OPTION.findall(help.text("")))
    for command in commands_of(help):
        named |= set(OPTION.findall(help.text(command)))
        for action in help.actions(command):
            named |= set(OPTION.findall(help.text(command, action)))
    return [f"smsdesk-cli's help names {option}, which {' or '.join('docs/' + p for p in pages)} never mention"
            for option in sorted(named)
            if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", guide)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, type=Path)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--readme-limit", type=int, required=True)
    options = parser.parse_args()
    root = options.root.resolve()
    pages = [root / "README.md"] + sorted((root / "docs").glob("**/*.md"))

    problems = []
    readme_lines = len((root / "README.md").read_text(encoding="utf-8").splitlines())
    if readme_lines > options.readme_limit:
        problems.append(f"README.md has {readme_lines} lines; a front page keeps to "
                        f"{options.readme_limit}: move the details into docs/")
    help = CliHelp(options.cli)
    for page in pages:
        problems += broken_links(page, root)
        problems += unknown_options(page, root, help)
    problems += undocumented_options(root, help, ["command-line.md", "campaigns.md", "contacts.md", "settings.md"])
    for problem in problems:
        print(problem)
    print(f"checked {len(pages)} pages: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
