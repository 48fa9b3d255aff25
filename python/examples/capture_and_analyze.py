#!/usr/bin/python3
"""Capture two channels from a board, print their metrics, play a tone back.

Without hardware, plug a virtual board first (the default here):

    PYTHONPATH=build/python /usr/bin/python3 python/examples/capture_and_analyze.py
    /usr/bin/python3 python/examples/capture_and_analyze.py --real   # the first board found
"""

import sys

import kavrel
import kavrel.emu

RATE = 245.76e6
SAMPLES = 65536
BITS = 14


def main():
    if "--real" not in sys.argv:
        board = kavrel.emu.plug("VRTL0001")
        # Two tones at 10 and 30 MHz with a little noise, in the capture's layout.
        kavrel.emu.set_tones(board, [(10e6 / RATE, 0.5, 2e-5), (30e6 / RATE, 0.25, 2e-5)], bits=BITS)
    print("boards:", [(b["serial"], b["revision"]) for b in kavrel.list_boards()])

    with kavrel.Board() as b:
        x = b.capture(samples=SAMPLES, channels=2, bits=BITS, rate=RATE)
        print(f"captured {x.shape[0]} x {x.shape[1]} samples ({x.dtype}) from {b.serial}")
        for channel, samples in enumerate(x):
            m = kavrel.analyze(samples, rate=RATE, bits=BITS)
            print(f"ch{channel}: {m['fundamental_hz'] / 1e6:7.3f} MHz at {m['fundamental_dbfs']:6.2f} dBFS, "
                  f"SNR {m['snr_db']:5.1f} dB, SFDR {m['sfdr_dbc']:5.1f} dBc, ENOB {m['enob_bits']:5.2f}")
        kavrel.save("capture.sigmf-meta", x, rate=RATE, bits=BITS, serial=b.serial)
        print("saved capture.sigmf-meta / capture.sigmf-data")

        b.play(kavrel.tone(20e6, rate=RATE, samples=SAMPLES, bits=16), bits=16)
        print("playing a 20 MHz tone in a loop")


if __name__ == "__main__":
    main()
