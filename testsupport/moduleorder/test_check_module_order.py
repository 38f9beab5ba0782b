"""The module-order check on a small tree: the includes that run back up are
found (a nested module's, a test's, one written with spaces), and those that
do not are left alone (downward, beside the file even when its path names a
later module, commented out, of the folders outside the order, from those
folders)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_module_order.py")
FIXTURE = os.path.join(HERE, "fixture")


def run(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class CheckModuleOrder(unittest.TestCase):
    def test_finds_the_includes_that_run_back_up(self):
        result = run(FIXTURE)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            'lib/Low/Low.h:3: includes "lib/High/High.h" of lib/High, which comes after lib/Low in RK_MODULES',
            'mid/tests/Mid_test.cpp:2: includes "top/Top.h" of top, which comes after mid in RK_MODULES',
        ])

    def test_a_tree_in_order_passes(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "tree")
            shutil.copytree(FIXTURE, root)
            os.remove(os.path.join(root, "mid", "tests", "Mid_test.cpp"))
            with open(os.path.join(root, "lib", "Low", "Low.h"), "w") as f:
                f.write('#pragma once\n#include "base/Base.h"\n')
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertEqual(result.stdout, "")

    def test_peers_may_include_each_other_and_nothing_later(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "tree")
            shutil.copytree(FIXTURE, root)
            with open(os.path.join(root, "CMakeLists.txt"), "a") as f:
                f.write("set(RK_MODULE_PEERS lib/Low lib/High)\n")
            result = run(root)
            self.assertEqual(result.returncode, 1, result.stderr)
            # Low's include of High passes; High now stands where Low does, so
            # its include of mid runs back up.
            self.assertEqual(result.stdout.splitlines(), [
                'mid/tests/Mid_test.cpp:2: includes "top/Top.h" of top, which comes after mid in RK_MODULES',
                'lib/High/High.h:3: includes "mid/Mid.h" of mid, which comes after lib/High in RK_MODULES',
            ])

    def test_a_tree_without_the_list_is_an_error(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "CMakeLists.txt"), "w") as f:
                f.write("project(x)\n")
            result = run(tmp)
            self.assertEqual(result.returncode, 2)
            self.assertIn("no RK_MODULES list", result.stderr)


if __name__ == "__main__":
    unittest.main()
