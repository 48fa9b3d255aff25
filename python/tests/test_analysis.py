"""analyze, tone, save and load: the keys and files of the kavrel tool."""

import json
import math

import numpy as np
import pytest

import kavrel

METRIC_KEYS = {
    "samples", "rate_hz", "bits", "window", "fundamental_hz", "fundamental_dbfs", "snr_db", "sinad_db",
    "thd_dbc", "sfdr_dbc", "enob_bits", "nsd_dbfs_hz", "harmonics", "worst_spur",
}


def test_analyze_gives_the_tools_keys_for_a_tone():
    rate, n = 245.76e6, 65536
    x = kavrel.tone(10e6, rate, n, amplitude_dbfs=-3.0)
    metrics = kavrel.analyze(x, rate=rate, bits=16)
    assert METRIC_KEYS <= metrics.keys()
    assert metrics["samples"] == n and metrics["window"] == "blackman-harris"
    assert metrics["fundamental_hz"] == pytest.approx(kavrel.coherent_frequency(10e6, rate, n), rel=1e-6)
    assert metrics["fundamental_dbfs"] == pytest.approx(-3.0, abs=0.05)
    assert [h["order"] for h in metrics["harmonics"]] == list(range(2, 7))
    assert set(metrics["worst_spur"]) == {"hz", "dbc"}
    json.dumps(metrics)  # plain Python values throughout


def test_analyze_takes_any_real_dtype_alike():
    x = kavrel.tone(0.0123, 1.0, 8192)
    results = [kavrel.analyze(x.astype(t), window="hann")["snr_db"] for t in (np.int16, np.int32, np.float64, np.int64)]
    assert results == pytest.approx([results[0]] * 4)


@pytest.mark.parametrize("freqs, samples", [(0.1, 4096), ([0.05, 0.2], 65536), ([0.013, 0.11, 0.31], 10000)])
def test_tone_is_coherent_and_within_its_amplitude(freqs, samples):
    x = kavrel.tone(freqs, 1.0, samples, amplitude_dbfs=-1.0)
    assert x.dtype == np.int16 and x.shape == (samples,)
    for f in np.atleast_1d(freqs):
        k = kavrel.coherent_frequency(f, 1.0, samples) * samples
        assert k == pytest.approx(round(k)) and round(k) % 2 == 1 and math.gcd(round(k), samples) == 1
    assert np.abs(x).max() <= 10 ** (-1 / 20) * 2**15 + 1  # full scale 2^(bits-1)


def test_tone_above_16_bits_is_int32():
    x = kavrel.tone(0.1, 1.0, 4096, bits=24, amplitude_dbfs=-0.5)
    assert x.dtype == np.int32
    assert 0.9 * 2**23 < np.abs(x).max() < 2**23


@pytest.mark.parametrize(
    "x",
    [
        pytest.param(np.arange(-500, 500, dtype=np.int16), id="1-D int16"),
        pytest.param(np.arange(-3000, 3000, dtype=np.int16).reshape(3, 2000), id="3 channels int16"),
        pytest.param((np.arange(2 * 777, dtype=np.int32) - 777) * 4099, id="int32 odd length"),
    ],
)
@pytest.mark.parametrize("suffix", [".npy", ".sigmf-meta", ".sigmf-data"])
def test_save_and_load_round_trip(tmp_path, x, suffix):
    bits = 24 if x.dtype == np.int32 else 16
    path = tmp_path / f"capture{suffix}"
    kavrel.save(path, x, rate=1.5e6, bits=bits, code="twos", serial="VRTL0001")
    y, meta = kavrel.load(path)
    channels = 1 if x.ndim == 1 else x.shape[0]
    np.testing.assert_array_equal(y, x.reshape(channels, -1))
    assert y.dtype == x.dtype
    assert (meta["channels"], meta["samples"]) == y.shape
    if suffix == ".npy":
        np.testing.assert_array_equal(np.load(path), y)  # numpy's own reader agrees
    else:
        assert (meta["rate_hz"], meta["bits"], meta["code"], meta["serial"]) == (1.5e6, bits, "twos", "VRTL0001")
        assert {p.name for p in tmp_path.iterdir()} == {"capture.sigmf-meta", "capture.sigmf-data"}


def test_load_reads_what_numpy_wrote(tmp_path):
    x = np.arange(12, dtype=np.int16).reshape(2, 6)
    np.save(tmp_path / "numpy.npy", x)
    y, _ = kavrel.load(str(tmp_path / "numpy.npy"))
    np.testing.assert_array_equal(y, x)
