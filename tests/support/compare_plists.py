#!/usr/bin/env python3
"""Compares two property lists with Python's own reader: every key of the
first must be in the second with an equal value of the same type, in the same
order. Keys named with --ignore may differ. Prints the first difference."""
import argparse
import plistlib
import sys

def same(a, b, where):
    if type(a) is not type(b):
        return f"{where}: type {type(a).__name__} became {type(b).__name__}"
    if isinstance(a, dict):
        if list(a.keys()) != list(b.keys()):
            return f"{where}: keys {list(a.keys())} became {list(b.keys())}"
        for key in a:
            diff = same(a[key], b[key], f"{where}/{key}")
            if diff:
                return diff
        return None
    if isinstance(a, list):
        if len(a) != len(b):
            return f"{where}: length {len(a)} became {len(b)}"
        for i, (x, y) in enumerate(zip(a, b)):
            diff = same(x, y, f"{where}[{i}]")
            if diff:
                return diff
        return None
    if a != b:
        return f"{where}: {a!r} became {b!r}"
    return None

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--ignore", action="append", default=[])
    args = parser.parse_args()
    with open(args.before, "rb") as f:
        before = plistlib.load(f)
    with open(args.after, "rb") as f:
        after = plistlib.load(f)
    for key in args.ignore:
        before.pop(key, None)
        after.pop(key, None)
    diff = same(before, after, "")
    if diff:
        print(diff)
        return 1
    print("same")
    return 0

if __name__ == "__main__":
    sys.exit(main())
