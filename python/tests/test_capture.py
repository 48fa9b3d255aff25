"""Captures from a virtual board: the tones source's exact samples, in numpy."""

import threading
import time

import numpy as np
import pytest

import kavrel
import kavrel.emu
from tones import expected_tone

SAMPLES = 8192
# A distinct tone per channel, so a channel swap or a shifted block shows.
TONES = [(0.0123, 0.9, 0.0), (0.031, 0.5, 0.0), (0.047, 0.25, 0.0), (0.0021, 0.999, 0.0)]


@pytest.mark.parametrize("code", ["offset", "twos"])
@pytest.mark.parametrize("bits", [12, 16, 24])
@pytest.mark.parametrize("channels", [1, 2, 4])
def test_capture_gives_the_tones_exactly(virtual_board, channels, bits, code):
    kavrel.emu.set_tones(virtual_board.id, TONES[:channels], bits=bits, code=code)
    with virtual_board.open() as b:
        x = b.capture(samples=SAMPLES, channels=channels, bits=bits, code=code)
    assert x.shape == (channels, SAMPLES)
    assert x.dtype == (np.int16 if bits <= 16 else np.int32)
    assert x.flags.c_contiguous and x.flags.writeable
    for c in range(channels):
        frequency, amplitude, _ = TONES[c]
        np.testing.assert_array_equal(x[c], expected_tone(frequency, amplitude, bits, SAMPLES), err_msg=f"channel {c}")


def test_capture_spans_several_readback_cycles(virtual_board):
    # Beyond one readback chunk, so every chunk must land after the one before.
    samples = 3 * 2**20 + 4096
    kavrel.emu.set_tones(virtual_board.id, TONES[:2], bits=16)
    with virtual_board.open() as b:
        x = b.capture(samples=samples, channels=2)
    for c in range(2):
        np.testing.assert_array_equal(x[c], expected_tone(*TONES[c][:2], 16, samples))


def test_snr_of_a_capture_is_what_the_noise_implies(virtual_board):
    bits, amplitude, noise = 16, 0.5, 1e-4
    frequency = kavrel.coherent_frequency(0.0123, 1.0, 65536)
    kavrel.emu.set_tones(virtual_board.id, [(frequency, amplitude, noise)], bits=bits)
    with virtual_board.open() as b:
        x = b.capture(samples=65536, bits=bits)
    metrics = kavrel.analyze(x[0], rate=1.0, bits=bits)
    # Sine power over the noise's, quantisation (1/12 LSB^2) included.
    signal = (amplitude * (2 ** (bits - 1) - 1)) ** 2 / 2
    expected = 10 * np.log10(signal / ((noise * 2 ** (bits - 1)) ** 2 + 1 / 12))
    assert metrics["snr_db"] == pytest.approx(expected, abs=0.3)
    assert metrics["fundamental_hz"] == pytest.approx(frequency, rel=1e-3)


def test_boards_in_turn_each_capture_their_own_source():
    first, second = kavrel.emu.plug("PYTTURN1"), kavrel.emu.plug("PYTTURN2")
    try:
        kavrel.emu.set_tones(first, [TONES[0]], bits=16)
        kavrel.emu.set_tones(second, [TONES[1]], bits=16)
        with kavrel.Board("PYTTURN1") as a, kavrel.Board("PYTTURN2") as b:
            for _ in range(2):  # each call selects its own board again
                np.testing.assert_array_equal(a.capture(samples=4096)[0], expected_tone(*TONES[0][:2], 16, 4096))
                np.testing.assert_array_equal(b.capture(samples=4096)[0], expected_tone(*TONES[1][:2], 16, 4096))
    finally:
        kavrel.emu.unplug(first)
        kavrel.emu.unplug(second)


def test_other_threads_run_while_a_capture_reads_back(virtual_board):
    kavrel.emu.set_tones(virtual_board.id, [TONES[0]], bits=16)
    beats = []
    stop = threading.Event()

    def beat():
        while not stop.is_set():
            beats.append(time.monotonic())
            time.sleep(0.001)

    with virtual_board.open() as b:
        b.capture(samples=4096)  # connection and first-call costs out of the way
        thread = threading.Thread(target=beat)
        thread.start()
        try:
            start = time.monotonic()
            b.capture(samples=2**22)
            end = time.monotonic()
        finally:
            stop.set()
            thread.join()
    during = [t for t in beats if start < t < end]
    # Holding the GIL through the call would allow a beat or two at its edges.
    assert len(during) >= 10, f"{len(during)} beats in {end - start:.3f} s"


def test_list_boards_shows_the_virtual_board(virtual_board):
    boards = {b["serial"]: b for b in kavrel.list_boards()}
    assert boards[virtual_board.serial] == {
        "serial": virtual_board.serial,
        "revision": "D",
        "family": 0,
        "firmware_version": 255,
        "firmware_type": 0,
        "fx3": True,
        "ftdi_ports": 4,
    }
    kavrel.emu.unplug(virtual_board.id)
    assert virtual_board.serial not in [b["serial"] for b in kavrel.list_boards()]


def test_registers_round_trip(board, virtual_board):
    board.write_register(0x20004, 0xA5A5F00D)
    assert board.read_register(0x20004) == 0xA5A5F00D
    assert kavrel.emu.register(virtual_board.id, 0x20004) == 0xA5A5F00D
    kavrel.emu.set(virtual_board.id, "firmware_type", 7)
    assert board.read_register(0x2000014) == 7
