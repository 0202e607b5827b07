#!/usr/bin/env python3
"""`make run`'s launcher: the community server runs beside the editor and
stops with it; an address already taken is left to whoever holds it.

Usage: tst_runeditor.py RUN_EDITOR_SCRIPT CORVESSA_CLOUD_BINARY
The editor is stood in for by a small program that asks the server for a new
account, as a newcomer's first action would, and records the reply.
"""
import os
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

SCRIPT, SERVER = sys.argv[1], sys.argv[2]

FAKE_EDITOR = """#!/usr/bin/env python3
import os, urllib.request
url = "http://" + os.environ["CORVESSA_CLOUD_LISTEN"] + "/checkuserexists.php?userName=newcomer&emailAddr=n%40example.com"
try:
    reply = urllib.request.urlopen(urllib.request.Request(url, method="POST"), timeout=5).read()
except Exception as error:
    reply = ("no reply: %s" % error).encode()
with open(os.environ["EDITOR_RECORD"], "wb") as record:
    record.write(reply)
"""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def answers(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class RunEditor(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        self.build = os.path.join(root, "build")
        os.mkdir(self.build)
        os.symlink(os.path.abspath(SERVER), os.path.join(self.build, "corvessa-cloud"))
        editor = os.path.join(self.build, "corvessa-mapper")
        with open(editor, "w") as f:
            f.write(FAKE_EDITOR)
        os.chmod(editor, os.stat(editor).st_mode | stat.S_IXUSR)
        self.record = os.path.join(root, "editor-saw")
        self.port = free_port()
        self.env = dict(os.environ,
                        CORVESSA_CLOUD_LISTEN="127.0.0.1:%d" % self.port,
                        EDITOR_RECORD=self.record,
                        HOME=root, XDG_DATA_HOME=os.path.join(root, "data"))

    def tearDown(self):
        self.folder.cleanup()

    def run_editor(self):
        return subprocess.run([SCRIPT, self.build], env=self.env, capture_output=True,
                              text=True, timeout=60)

    def test_server_runs_beside_the_editor_and_stops_with_it(self):
        result = self.run_editor()
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.record, "rb") as f:
            reply = f.read().decode()
        self.assertIn("Welcome, newcomer!", reply)
        self.assertIn("community server at http://127.0.0.1:%d/" % self.port, result.stdout)
        # The SQLite file went to the user's data folder.
        data = os.path.join(self.env["XDG_DATA_HOME"], "Vexlan", "Corvessa Cloud", "community.sqlite")
        self.assertTrue(os.path.isfile(data), data)
        deadline = time.time() + 10
        while answers(self.port) and time.time() < deadline:
            time.sleep(0.1)
        self.assertFalse(answers(self.port), "the server outlived the editor")

    def test_an_address_already_taken_is_left_alone(self):
        with socket.socket() as taken:
            taken.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            taken.bind(("127.0.0.1", self.port))
            taken.listen(1)
            result = self.run_editor()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("something already listens on 127.0.0.1:%d" % self.port, result.stdout)
        self.assertTrue(os.path.exists(self.record), "the editor did not start")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
