"""Board.capture of 2^24 samples per channel into numpy against the C
readback of the same capture, in the same run; prints both and the ratio.

    /usr/bin/python3 python/bench/bench_capture.py BUILD_DIR [REPEATS]
"""

import os
import subprocess
import sys
import time


def main():
    build = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    sys.path.insert(0, os.path.join(build, "python"))
    import kavrel
    import kavrel.emu

    samples = 2**24
    for channels in (1, 2):
        board = kavrel.emu.plug("BENCHP01")
        kavrel.emu.set_source(board, "ramp")
        with kavrel.Board("BENCHP01") as b:
            b.capture(samples=4096, channels=channels)
            python_s = float("inf")
            for _ in range(repeats):
                start = time.perf_counter()
                x = b.capture(samples=samples, channels=channels)
                python_s = min(python_s, time.perf_counter() - start)
                del x
        kavrel.emu.unplug(board)
        baseline = os.path.join(build, "python", "capture_readback_baseline")
        c_s = float(subprocess.run([baseline, str(samples), str(channels), str(repeats)], check=True,
                                   capture_output=True, text=True).stdout.split()[-1])
        mib = samples * channels * 2 / 2**20
        print(f"capture 2^24 x {channels} ch ({mib:.0f} MiB): Board.capture {python_s * 1e3:8.1f} ms "
              f"({mib / python_s:7.1f} MiB/s), C readback {c_s * 1e3:8.1f} ms ({mib / c_s:7.1f} MiB/s), "
              f"ratio {python_s / c_s:.2f} (target <= 1.20)")


if __name__ == "__main__":
    main()
