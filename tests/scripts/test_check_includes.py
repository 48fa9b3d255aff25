"""The include-direction check on small trees: each case one include."""
import importlib.util
import os
import pathlib

import pytest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_includes.py"
spec = importlib.util.spec_from_file_location("check_includes", SCRIPT)
check_includes = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_includes)

# Headers every case's tree holds, so that includes resolve.
TREE = [
    "include/kavrel/brdctl.h", "include/kavrel/emu.h", "include/kavrel/hostlink.h", "include/kavrel/analysis.h",
    "common/c_guard.h", "brdctl/core/context.h", "brdctl/session/key_tables.h", "brdctl/spibridge/protocol.h",
    "brdctl/adc/adc_state.h", "brdctl/clock/pll_registers.h", "brdctl/jtag/tap.h", "emu/core/board.h",
    "platform/usb/usb.h", "hostlink/device.h", "analysis/metrics.h", "cli/command.h",
]

CASES = [
    # (source, include, allowed)
    ("brdctl/core/registers.cpp", "brdctl/core/context.h", True),
    ("brdctl/core/registers.cpp", "brdctl/adc/adc_state.h", False),
    ("brdctl/core/registers.cpp", "kavrel/brdctl.h", True),
    ("brdctl/core/exports.h", "common/c_guard.h", True),
    ("brdctl/dac/staging.cpp", "brdctl/session/key_tables.h", True),
    ("brdctl/dac/staging.cpp", "brdctl/adc/adc_state.h", False),
    ("brdctl/diag/eye.cpp", "brdctl/clock/pll_registers.h", True),
    ("brdctl/clock/pll.cpp", "brdctl/jtag/tap.h", False),
    ("brdctl/jtag/chain.cpp", "brdctl/spibridge/protocol.h", False),
    ("brdctl/adc/readback.cpp", "hostlink/device.h", False),
    ("brdctl/stray.cpp", "brdctl/core/context.h", False),
    ("brdctl/newroom/x.cpp", "brdctl/core/context.h", False),
    ("emu/fx3/fx3.cpp", "emu/core/board.h", True),
    ("emu/fx3/fx3.cpp", "kavrel/emu.h", True),
    ("emu/fx3/fx3.cpp", "kavrel/brdctl.h", False),
    ("emu/fx3/fx3.cpp", "platform/usb/usb.h", False),
    ("platform/usb/virtual.cpp", "emu/core/board.h", True),
    ("platform/usb/virtual.cpp", "brdctl/core/context.h", False),
    ("hostlink/transfer.cpp", "platform/usb/usb.h", True),
    ("hostlink/transfer.cpp", "kavrel/brdctl.h", False),
    ("cli/capture.cpp", "kavrel/brdctl.h", True),
    ("cli/capture.cpp", "cli/command.h", True),
    ("cli/capture.cpp", "analysis/metrics.h", True),
    ("cli/capture.cpp", "brdctl/core/context.h", False),
    ("cli/capture.cpp", "kavrel/hostlink.h", False),
    ("python/module.cpp", "emu/core/board.h", False),
    ("analysis/metrics.cpp", "kavrel/analysis.h", True),
    ("analysis/metrics.cpp", "kavrel/emu.h", False),
    ("packaging/outside.c", "kavrel/brdctl.h", True),
    ("packaging/outside.c", "brdctl/core/context.h", False),
    ("tests/anything_test.cpp", "brdctl/core/context.h", True),
]


def make_tree(root, source, include):
    for path in TREE + [source]:
        file = root / path
        file.parent.mkdir(parents=True, exist_ok=True)
        file.touch()
    (root / source).write_text('#include "%s"\n' % include)


@pytest.mark.parametrize("source,include,allowed", CASES, ids=["%s->%s" % c[:2] for c in CASES])
def test_one_include(tmp_path, source, include, allowed):
    make_tree(tmp_path, source, include)
    problems = check_includes.check(str(tmp_path))
    assert (problems == []) == allowed, problems


def test_relative_include_counts_as_its_own_folder(tmp_path):
    make_tree(tmp_path, "brdctl/dac/a.cpp", "b.h")
    (tmp_path / "brdctl/dac/b.h").write_text('#include "../adc/adc_state.h"\n')
    problems = check_includes.check(str(tmp_path))
    assert len(problems) == 1 and "brdctl/dac/b.h" in problems[0], problems


def test_system_headers_and_unknown_names_are_not_checked(tmp_path):
    make_tree(tmp_path, "brdctl/core/a.cpp", "gtest/gtest.h")
    (tmp_path / "brdctl/core/b.cpp").write_text("#include <vector>\n#include <libusb.h>\n")
    assert check_includes.check(str(tmp_path)) == []


def test_the_repository_follows_the_rules():
    assert check_includes.check(str(SCRIPT.parents[1])) == []
