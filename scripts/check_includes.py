#!/usr/bin/python3
"""Fails on an include that goes against the direction of the layers.

Board library rooms (brdctl/<room>/) may include only the rooms their row
of the room table names, plus the public headers (include/kavrel/) and
common/. Below and beside the board libraries: the virtual board includes
nothing of the host; the platform layer and hostlink include nothing of the
board libraries; host programs (capconsole/, cli/, python/) reach the
libraries through their public headers only; the analysis library knows no
board. Any other folder is treated as an outside program: public headers
only. tests/ and bench/ look inside everything and are not checked.

Usage: check_includes.py [--root DIR]   (default: the repository root)
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
UNCHECKED = {"tests", "bench", "build"}

# Room -> the rooms it may include besides itself.
ROOMS = {
    "core": set(),
    "session": {"core"},
    "spibridge": {"core"},
    "jtag": {"core"},
    "clock": {"core", "session", "spibridge"},
    "adc": {"core", "session", "spibridge"},
    "dac": {"core", "session", "spibridge"},
    "diag": {"core", "session", "spibridge", "clock"},
}

BOARD_HEADERS = {"brdctl.h", "hostlink.h", "ftdi_d2xx.h"}  # the host's public faces
ANALYSIS_HEADER = re.compile(r"analysis.*\.h$")


def allowed_public(folder, header):
    """Whether sources of `folder` may include include/kavrel/<header>."""
    if header == "export.h":
        return True
    if folder in ("include", "brdctl"):
        return True
    if folder == "emu":
        return header == "emu.h"
    if folder == "platform":
        return header in ("ftdi_d2xx.h", "emu.h")
    if folder == "hostlink":
        return header == "hostlink.h"
    if folder == "analysis":
        return bool(ANALYSIS_HEADER.match(header))
    # Host and outside programs: the board library and the virtual board,
    # and the analysis library.
    return header in ("brdctl.h", "emu.h") or bool(ANALYSIS_HEADER.match(header))


# Top-level folder -> internal folders it may include besides its own.
FOLDERS = {
    "include": set(),
    "common": set(),
    "emu": {"common"},
    "platform": {"common", "emu"},
    "hostlink": {"common", "platform"},
    "capconsole": set(),
    "cli": {"analysis"},
    "python": {"analysis"},
    "analysis": {"common"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def resolve(root, source, quote, name):
    """The included file as a path relative to root, or None for a system header."""
    if name.startswith("kavrel/"):
        return "include/" + name
    if quote == "<":
        return None
    for base in (root, os.path.dirname(os.path.join(root, source))):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.exists(candidate):
            return os.path.relpath(candidate, root)
    return None  # generated or third-party


def violation(source, target):
    """Why source may not include target, or None."""
    src = source.split(os.sep)
    dst = target.split(os.sep)
    folder, target_folder = src[0], dst[0]
    if target_folder == "include":
        if allowed_public(folder, dst[-1]):
            return None
        return "%s/ may not include the public header %s" % (folder, dst[-1])
    if folder == "brdctl":
        room = src[1] if len(src) > 2 else None
        if room not in ROOMS:
            return "brdctl/%s is no room of the room table" % src[1]
        if target_folder == "common":
            return None
        if target_folder != "brdctl":
            return "brdctl/%s/ may not include %s/" % (room, target_folder)
        target_room = dst[1]
        if target_room == room or target_room in ROOMS[room]:
            return None
        return "brdctl/%s/ may not include brdctl/%s/" % (room, target_room)
    if target_folder == folder:
        return None
    if target_folder in FOLDERS.get(folder, set()):
        return None
    return "%s/ may not include %s/" % (folder, target_folder)


def check(root):
    problems = []
    for top in sorted(os.listdir(root)):
        top_path = os.path.join(root, top)
        if top.startswith(".") or top in UNCHECKED or not os.path.isdir(top_path):
            continue
        for folder, dirs, files in os.walk(top_path):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                source = os.path.relpath(os.path.join(folder, file), root)
                with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = resolve(root, source, match.group(1), match.group(2))
                        if target is None:
                            continue
                        why = violation(source, target)
                        if why:
                            problems.append("%s:%d: includes %s: %s" % (source, number, match.group(2), why))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--root", default=default_root)
    args = parser.parse_args()
    problems = check(args.root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("%d include(s) against the layers or the room table" % len(problems), file=sys.stderr)
        return 1
    print("includes follow the layers and the room table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
