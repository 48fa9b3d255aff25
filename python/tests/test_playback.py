"""Playback on a virtual board: the pattern words land in its DDR and play."""

import numpy as np
import pytest

import kavrel
import kavrel.emu

SAMPLES = 4096


def pattern_words(values, bits, code):
    """DDR words of converter values: each code left-aligned in 16 bits and
    sent high byte first, as the board's own pattern conversion writes it, so
    the DDR word (low byte first) reads byte-swapped."""
    values = np.asarray(values, dtype=np.int64)
    codes = values + 2 ** (bits - 1) if code == "offset" else values & (2**bits - 1)
    return (codes << (16 - bits)).astype(np.uint16).byteswap()


@pytest.mark.parametrize(
    "bits, code, loop, state",
    [(16, "offset", True, 2), (16, "twos", False, 1), (12, "offset", True, 2), (14, "twos", True, 2)],
)
def test_played_tone_lands_in_ddr(board, virtual_board, bits, code, loop, state):
    x = kavrel.tone(0.01, 1.0, SAMPLES, amplitude_dbfs=-1.0, bits=bits)
    board.play(x, bits=bits, code=code, loop=loop)
    np.testing.assert_array_equal(kavrel.emu.ddr_read(virtual_board.id, 0, SAMPLES), pattern_words(x, bits, code))
    assert kavrel.emu.get(virtual_board.id, "playback_state") == state
    assert kavrel.emu.get(virtual_board.id, "playback_length") * 16 == SAMPLES


def test_channels_are_interleaved_sample_by_sample(board, virtual_board):
    x = np.stack([np.arange(SAMPLES, dtype=np.int16) - 2048, -np.arange(SAMPLES, dtype=np.int16)])
    board.play(x, bits=16, code="twos")
    words = kavrel.emu.ddr_read(virtual_board.id, 0, 2 * SAMPLES)
    np.testing.assert_array_equal(words[0::2], pattern_words(x[0], 16, "twos"))
    np.testing.assert_array_equal(words[1::2], pattern_words(x[1], 16, "twos"))


def test_float_samples_scale_to_full_scale(board, virtual_board):
    x = np.zeros(SAMPLES)
    x[:3] = [1.0, -1.0, 0.5]
    board.play(x, bits=12, code="twos")
    expected = pattern_words(np.round(x * 2047).astype(np.int64), 12, "twos")
    np.testing.assert_array_equal(kavrel.emu.ddr_read(virtual_board.id, 0, SAMPLES), expected)


def test_a_strided_view_plays_its_own_samples(board, virtual_board):
    base = np.arange(2 * SAMPLES, dtype=np.int16)
    board.play(base[::2], bits=16, code="twos")  # not contiguous
    np.testing.assert_array_equal(kavrel.emu.ddr_read(virtual_board.id, 0, SAMPLES), pattern_words(base[::2], 16, "twos"))


def test_trigger_waits_for_the_trigger_input(board, virtual_board):
    board.play(kavrel.tone(0.01, 1.0, SAMPLES), trigger=True)
    assert kavrel.emu.get(virtual_board.id, "playback_state") == 3
    kavrel.emu.set(virtual_board.id, "playback_hardware_trigger", 1)
    assert kavrel.emu.get(virtual_board.id, "playback_state") == 2
