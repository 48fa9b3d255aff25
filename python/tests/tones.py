"""The tones source's samples, from its formula, for exact comparisons."""

import numpy as np


def expected_tone(frequency, amplitude, bits, samples):
    """Sample i: llround(A (2^(N-1) - 1) sin(2 pi F i)), clipped to N bits (no noise)."""
    i = np.arange(samples, dtype=np.float64)
    v = amplitude * (2.0 ** (bits - 1) - 1) * np.sin(2 * np.pi * frequency * i)
    s = np.trunc(v + np.copysign(0.5, v))  # llround: halves away from zero
    return np.clip(s, -(2 ** (bits - 1)), 2 ** (bits - 1) - 1).astype(np.int64)
