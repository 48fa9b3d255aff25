"""Every failure path raises the right exception: BoardError with the board
library's status and its meaning, ValueError for bad arguments."""

import numpy as np
import pytest

import kavrel
import kavrel.emu
from tones import expected_tone

TONE = (0.0123, 0.5, 0.0)


def arm(setting=None, fault=None):
    """Prepares a virtual board: a setting (name, value) and/or a fault (kind, after, count)."""

    def prepare(board_id):
        if setting:
            kavrel.emu.set(board_id, *setting)
        if fault:
            kavrel.emu.fault(board_id, *fault)

    return prepare


BOARD_FAILURES = [
    # (what is done to the board, the call, status, meaning)
    pytest.param(arm(setting=("software_trigger_ignored", 1)), lambda b: b.capture(samples=4096, timeout=0.2),
                 102, "capture did not complete in time", id="no-trigger"),
    pytest.param(arm(fault=("bulk_in_short", 0, 1)), lambda b: b.capture(samples=4096),
                 6008, "FX3 bulk read failed or came back short", id="short-readback"),
    pytest.param(arm(fault=("register_write", 0, 1)), lambda b: b.write_register(0x20004, 1),
                 6005, "FX3 register write failed", id="register-write"),
    pytest.param(arm(fault=("register_read", 0, 1)), lambda b: b.read_register(0x20004),
                 6006, "FX3 register read failed", id="register-read"),
    pytest.param(arm(fault=("bulk_out", 0, 1)), lambda b: b.play(np.zeros(4096, np.int16)),
                 6009, "FX3 bulk write failed", id="pattern-upload"),
    pytest.param(arm(fault=("unplug", 0, 1)), lambda b: b.capture(samples=4096),
                 6005, "FX3 register write failed", id="unplugged"),
]


@pytest.mark.parametrize("prepare, call, status, meaning", BOARD_FAILURES)
def test_board_failure_raises_board_error(virtual_board, board, prepare, call, status, meaning):
    prepare(virtual_board.id)
    with pytest.raises(kavrel.BoardError) as raised:
        call(board)
    error = raised.value
    assert isinstance(error, RuntimeError)
    assert (error.status, error.meaning) == (status, meaning)
    assert f"status {status}: {meaning}" in str(error)


def test_capture_too_large_for_the_ddr_names_its_limit(board):
    with pytest.raises(kavrel.BoardError) as raised:
        board.capture(samples=2**31 - 1, bits=24)
    assert raised.value.status & 0xFC000000 == 0x7C000000
    assert raised.value.meaning == "too large for the DDR"


def test_no_such_board():
    with pytest.raises(kavrel.BoardError) as raised:
        kavrel.Board("NOSUCH01")
    assert (raised.value.status, raised.value.meaning) == (19, "board not found")


def test_a_failed_capture_leaves_the_board_ready_for_the_next(virtual_board, board):
    kavrel.emu.set_tones(virtual_board.id, [TONE], bits=16)
    kavrel.emu.set(virtual_board.id, "software_trigger_ignored", 1)
    with pytest.raises(kavrel.BoardError):
        board.capture(samples=4096, timeout=0.2)
    kavrel.emu.set(virtual_board.id, "software_trigger_ignored", 0)
    np.testing.assert_array_equal(board.capture(samples=4096)[0], expected_tone(*TONE[:2], 16, 4096))


BAD_BOARD_ARGUMENTS = [
    pytest.param(lambda b: b.capture(samples=-1), id="negative-samples"),
    pytest.param(lambda b: b.capture(samples=0), id="no-samples"),
    pytest.param(lambda b: b.capture(channels=0), id="no-channels"),
    pytest.param(lambda b: b.capture(channels=33), id="too-many-channels"),
    pytest.param(lambda b: b.capture(bits=33), id="capture-bits"),
    pytest.param(lambda b: b.capture(samples=2**31, channels=2), id="beyond-32-bits"),
    pytest.param(lambda b: b.capture(code="gray"), id="capture-code"),
    pytest.param(lambda b: b.capture(trigger="sometimes"), id="trigger"),
    pytest.param(lambda b: b.capture(rate=-1.0), id="rate"),
    pytest.param(lambda b: b.capture(session={"numberofbits": "16\n12"}), id="session-line-feed"),
    pytest.param(lambda b: b.play(np.zeros(4096, np.uint16)), id="play-dtype"),
    pytest.param(lambda b: b.play(np.zeros(4096, np.complex64)), id="play-complex"),
    pytest.param(lambda b: b.play([0] * 4096), id="play-list"),
    pytest.param(lambda b: b.play(np.zeros((2, 2, 1024), np.int16)), id="play-3d"),
    pytest.param(lambda b: b.play(np.zeros(0, np.int16)), id="play-empty"),
    pytest.param(lambda b: b.play(np.zeros(100, np.int16)), id="play-partial-block"),
    pytest.param(lambda b: b.play(np.full(4096, 2048, np.int16), bits=12), id="play-out-of-range"),
    pytest.param(lambda b: b.play(np.full(4096, 1.5)), id="play-float-beyond-1"),
    pytest.param(lambda b: b.play(np.full(4096, np.nan)), id="play-nan"),
    pytest.param(lambda b: b.play(np.zeros(4096, np.int16), bits=17), id="play-bits"),
    pytest.param(lambda b: b.play(np.zeros(4096, np.int16), code="gray"), id="play-code"),
    pytest.param(lambda b: b.read_register(-1), id="negative-address"),
    pytest.param(lambda b: b.write_register(0, 2**32), id="value-beyond-32-bits"),
]


@pytest.mark.parametrize("call", BAD_BOARD_ARGUMENTS)
def test_bad_board_argument_raises_value_error(board, call):
    with pytest.raises(ValueError):
        call(board)


def test_a_closed_board_refuses_calls(virtual_board):
    b = virtual_board.open()
    b.close()
    b.close()  # again: nothing
    assert b.closed
    with pytest.raises(ValueError, match="closed"):
        b.read_register(0)


x4096 = np.zeros(4096, np.int16)

BAD_MODULE_ARGUMENTS = [
    pytest.param(lambda: kavrel.analyze(np.zeros((2, 4096))), id="analyze-2d"),
    pytest.param(lambda: kavrel.analyze(np.zeros(4096, np.complex128)), id="analyze-complex"),
    pytest.param(lambda: kavrel.analyze(kavrel_tone(), window="kaiser"), id="unknown-window"),
    pytest.param(lambda: kavrel.analyze(kavrel_tone(), bits=0), id="analyze-bits"),
    pytest.param(lambda: kavrel.analyze(x4096), id="no-tone"),
    pytest.param(lambda: kavrel.tone(0.1, 1.0, -5), id="tone-negative-samples"),
    pytest.param(lambda: kavrel.tone([], 1.0, 4096), id="tone-no-frequency"),
    pytest.param(lambda: kavrel.tone("high", 1.0, 4096), id="tone-frequency-text"),
    pytest.param(lambda: kavrel.save("capture.wav", x4096, 1.0), id="save-suffix"),
    pytest.param(lambda: kavrel.save("capture.npy", x4096.astype(np.float32), 1.0), id="save-dtype"),
    pytest.param(lambda: kavrel.load("capture.txt"), id="load-suffix"),
    pytest.param(lambda: kavrel.emu.plug("SHORT"), id="plug-serial"),
    pytest.param(lambda: kavrel.emu.plug("PYTREV99", revision=2), id="plug-revision"),
    pytest.param(lambda: kavrel.emu.unplug(10**6), id="unplug-unknown"),
    pytest.param(lambda: kavrel.emu.get(10**6, "family"), id="get-unknown-board"),
    pytest.param(lambda: kavrel.emu.ddr_read(10**6, 0, 16), id="ddr-unknown-board"),
]


def kavrel_tone():
    return kavrel.tone(0.0123, 1.0, 4096)


@pytest.mark.parametrize("call", BAD_MODULE_ARGUMENTS)
def test_bad_module_argument_raises_value_error(call):
    with pytest.raises(ValueError):
        call()


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda i: kavrel.emu.get(i, "no_such_setting"), id="get"),
        pytest.param(lambda i: kavrel.emu.set(i, "no_such_setting", 1), id="set"),
        pytest.param(lambda i: kavrel.emu.set_source(i, "tones:bits=99"), id="source"),
        pytest.param(lambda i: kavrel.emu.fault(i, "no_such_fault"), id="fault"),
        pytest.param(lambda i: kavrel.emu.ddr_read(i, -1, 16), id="ddr-offset"),
        pytest.param(lambda i: kavrel.emu.set_tones(i, []), id="tones-none"),
    ],
)
def test_bad_virtual_board_argument_raises_value_error(virtual_board, call):
    with pytest.raises(ValueError):
        call(virtual_board.id)


def test_load_of_a_missing_file_raises_os_error(tmp_path):
    with pytest.raises(OSError):
        kavrel.load(tmp_path / "absent.npy")
