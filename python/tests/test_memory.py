"""A large capture is delivered into the array's memory without a second copy."""

import os
import subprocess
import sys
import textwrap

import pytest

SAMPLES = 2**24

# Run in a fresh interpreter: the process's high-water mark then belongs to
# this capture alone.
PROGRAM = textwrap.dedent(
    f"""
    import kavrel, kavrel.emu

    def peak_kib():
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])

    board = kavrel.emu.plug("PYTMEM01")
    kavrel.emu.set_tones(board, [(0.01, 0.5, 0.0)], bits=16)
    with kavrel.Board("PYTMEM01") as b:
        b.capture(samples=65536)  # buffers of the connection and the first call
        before = peak_kib()
        x = b.capture(samples={SAMPLES})
        after = peak_kib()
    print(x.nbytes // 1024, after - before)
    """
)


def test_capture_of_2_24_samples_holds_the_data_once():
    result = subprocess.run([sys.executable, "-c", PROGRAM], capture_output=True, text=True, env=os.environ,
                            check=True)
    array_kib, growth_kib = map(int, result.stdout.split()[-2:])
    assert array_kib == SAMPLES * 2 // 1024
    # The array itself plus the readback's transfer buffers (a few MiB);
    # a second copy of the samples would add the array's size again.
    assert growth_kib < array_kib * 1.25, f"peak grew by {growth_kib} KiB for a {array_kib} KiB capture"
