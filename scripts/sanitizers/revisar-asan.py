#!/usr/bin/env python3
"""Reads the AddressSanitizer logs of a test run (files <prefix>.<pid>) and fails when any
report is not one the suppression file lets through.

Usage: revisar-asan.py <suppression file> <log file>...
"""
import os
import re
import sys

ERROR = re.compile(r"^==\d+==ERROR: AddressSanitizer: (\S+)")
FRAME = re.compile(r"^\s+#\d+ 0x[0-9a-f]+ (.*)$")
MODULE = re.compile(r"\(([^()\s]+)\+0x[0-9a-f]+\)\s*$")


def allowed_kinds(path):
    pairs = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                kind, library = line.split()
                pairs.add((kind, library))
    return pairs


def caller_library(report):
    """Library of the first frame of the report's first stack outside the sanitizer runtime."""
    for line in report[1:]:
        m = FRAME.match(line)
        if not m:
            continue
        text = m.group(1)
        if "libsanitizer" in text or "libasan" in text:
            continue
        mod = MODULE.search(text)
        return os.path.basename(mod.group(1)) if mod else None
    return None


def main():
    allowed = allowed_kinds(sys.argv[1])
    passed = {}
    failed = 0
    for log in sys.argv[2:]:
        with open(log, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        reports, current = [], None
        for line in lines:
            if ERROR.match(line):
                current = [line]
                reports.append(current)
            elif current is not None:
                current.append(line)
                if line.startswith("SUMMARY: AddressSanitizer"):
                    current = None
        bad = []
        for r in reports:
            key = (ERROR.match(r[0]).group(1), caller_library(r))
            if key in allowed:
                passed[key] = passed.get(key, 0) + 1
            else:
                bad.append(r)
        # A log with no report in it (a deadly signal, a check of the runtime) is not let through.
        if bad or not reports:
            failed += 1
            print(f"== {log}:")
            print("\n".join(lines))
    for (kind, library), n in sorted(passed.items()):
        print(f"let through: {n} x {kind} in {library}")
    if failed:
        print(f"AddressSanitizer: {failed} log(s) with reports not let through")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
