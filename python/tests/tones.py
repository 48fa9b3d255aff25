"""The tones source's samples, from its formula, for exact comparisons."""

import math

import numpy as np


def expected_tone(frequency, amplitude, bits, samples):
    """Sample i: llround(A (2^(N-1) - 1) sin(2 pi F i)), clipped to N bits (no noise)."""
    phase = 2 * np.pi * frequency * np.arange(samples, dtype=np.float64)
    # The C library's sine, as the board's source uses: numpy's vector sine
    # may differ in the last bit, which moves a sample lying near a half.
    sine = np.fromiter(map(math.sin, phase), dtype=np.float64, count=samples)
    v = amplitude * (2.0 ** (bits - 1) - 1) * sine
    s = np.trunc(v + np.copysign(0.5, v))  # llround: halves away from zero
    return np.clip(s, -(2 ** (bits - 1)), 2 ** (bits - 1) - 1).astype(np.int64)
