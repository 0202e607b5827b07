#!/usr/bin/env python3
"""The layer check passes on the tree and fails on an upward include."""
import os
import subprocess
import sys
import tempfile

checker, repository = sys.argv[1], sys.argv[2]


def run(root):
    done = subprocess.run([sys.executable, checker, root], capture_output=True, text=True)
    return done.returncode, done.stderr


def tree(files):
    root = tempfile.mkdtemp()
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    return root


failures = []


def expect(name, files, passes, mentions=None):
    code, err = run(tree(files))
    if (code == 0) != passes or (mentions and mentions not in err):
        failures.append(f"{name}: exit {code}, {err.strip()!r}")


code, err = run(repository)
if code != 0:
    failures.append(f"the repository has upward includes:\n{err}")

downward = {
    "src/model/A.h": '#include "model/B.h"\n#include <QString>\n',
    "src/editor/C.cpp": '#include "editor/C.h"\n#include "model/A.h"\n',
    "src/ui/D.cpp": '#include "editor/C.h"\n',
    "src/app/main.cpp": '#include "ui/D.h"\n#include "model/A.h"\n',
    "server/Main.cpp": '#include "model/A.h"\n',
}
expect("downward includes", downward, True)
expect("model includes editor", {**downward, "src/model/E.cpp": '#include "editor/C.h"\n'},
       False, "src/model/E.cpp:1")
expect("editor includes ui", {**downward, "src/editor/F.h": '\n#include "ui/D.h"\n'},
       False, "src/editor/F.h:2")
expect("store includes cloud", {"src/store/G.cpp": '#include "cloud/H.h"\n'}, False)
expect("server includes editor", {"server/I.cpp": '#include "editor/C.h"\n'}, False)
expect("an unknown folder", {"src/misc/J.cpp": '#include "model/A.h"\n'}, False)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
