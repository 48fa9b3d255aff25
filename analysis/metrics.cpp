/*
 * Turns a one-sided power spectrum into converter figures by sharing its bins out among the
 * signal's components. metrics_from_spectrum takes DC first, then the fundamental, its harmonics
 * and, if asked for, a second tone with its intermodulation products; what is left counts as
 * noise. BinClaims holds the shared state, so the order of the claims decides who gets a bin that
 * two components want. Powers stay linear until they enter the result through decibels.
 */
#include "analysis/metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/bin_claims.h"
#include "analysis/error.h"
#include "analysis/window.h"

namespace kavrel::analysis {

namespace {

constexpr double kToneOverNoise = 10.0;   // 10 dB: the least a tone stands above the mean noise bin
constexpr double kSecondToneWithin = 0.25;  // 6 dB: a found second tone is this close to the fundamental

std::string hz_text(double hz) {
    char text[48];
    std::snprintf(text, sizeof text, "%.9g Hz", hz);
    return text;
}

// Position in bins of a frequency of `bins_value` bins, folded into 0 .. n/2.
double fold_bins(double bins_value, size_t n) {
    const double period = static_cast<double>(n);
    // The spectrum repeats every n bins and mirrors at n/2: with n = 1024, 1300 wraps to 276 and
    // 900 mirrors to 124. The absolute value serves products such as 2*f1 - f2, negative once f2
    // is over twice f1.
    double f = std::fmod(std::fabs(bins_value), period);
    if (f > period / 2) f = period - f;
    return f;
}

// Borrows the caller's power vector, so it must not outlive it. ssb is how many bins a lobe
// reaches to each side of its peak; bins 0 .. ssb belong to DC.
struct Spectrum {
    const std::vector<double>& power;
    size_t n;
    double bin_hz;
    ptrdiff_t ssb;
    size_t top() const { return power.size() - 1; }
};

// The largest bin within +-reach of `around`, outside DC.
size_t peak_near(const Spectrum& s, ptrdiff_t around, ptrdiff_t reach) {
    const ptrdiff_t lo = std::max(around - reach, s.ssb + 1);
    const ptrdiff_t hi = std::min(around + reach, static_cast<ptrdiff_t>(s.top()));
    // Clamped too, because the range can be empty: with ssb 3, around 0 and reach 3 the loop would
    // run from 4 to 3, and bin 4 is returned. Needs ssb + 1 <= top(), which metrics_from_spectrum
    // checks first.
    size_t best = static_cast<size_t>(std::clamp(around, s.ssb + 1, static_cast<ptrdiff_t>(s.top())));
    for (ptrdiff_t k = lo; k <= hi; ++k)
        if (s.power[static_cast<size_t>(k)] > s.power[best]) best = static_cast<size_t>(k);
    return best;
}

// A tone's lobe: its power, its frequency refined by the power-weighted centre.
struct Tone {
    size_t bin = 0;
    double power = 0;
    size_t bins = 0;
    double centre_bins = 0;
};

Tone claim_tone(const Spectrum& s, BinClaims& claims, size_t peak) {
    Tone tone;
    tone.bin = peak;
    const ptrdiff_t lo = std::max<ptrdiff_t>(static_cast<ptrdiff_t>(peak) - s.ssb, 0);
    const ptrdiff_t hi = std::min(static_cast<ptrdiff_t>(peak) + s.ssb, static_cast<ptrdiff_t>(s.top()));
    double weighted = 0, total = 0;
    for (ptrdiff_t k = lo; k <= hi; ++k) {
        const size_t b = static_cast<size_t>(k);
        // Bins of earlier components would pull the centre towards them. The loop must run before
        // the claim below, or it would find its own bins taken. Powers 1, 4, 3 at bins 99 .. 101
        // give 802 / 8 = 100.25.
        if (claims.is_claimed(b)) continue;
        weighted += static_cast<double>(b) * s.power[b];
        total += s.power[b];
    }
    tone.centre_bins = total > 0 ? weighted / total : static_cast<double>(peak);
    const Claimed c = claims.claim(lo, hi);
    tone.power = c.power;
    tone.bins = c.bins;
    return tone;
}

// A component at a known frequency (harmonic, IMD product): its bins, unless
// it lands on DC or on a tone already claimed.
bool claim_at(const Spectrum& s, BinClaims& claims, double at_bins, const std::vector<size_t>& tones,
              Claimed& out) {
    const ptrdiff_t bin = static_cast<ptrdiff_t>(std::llround(at_bins));
    if (bin <= s.ssb) return false;
    // Folding can bring a harmonic back onto its own tone: with n = 1024 and a centre of 341.3,
    // the second harmonic at 682.6 folds to 341.4 and is left out.
    for (size_t t : tones)
        if (std::llabs(bin - static_cast<ptrdiff_t>(t)) <= s.ssb) return false;
    out = claims.claim(bin - s.ssb, bin + s.ssb);
    return out.bins > 0;
}

}  // namespace

double decibels(double ratio) {
    // Written as a negation so that NaN, as from 0/0, ends at -400 along with zero and negative
    // ratios. A tone over zero noise is infinite and ends at 400.
    if (!(ratio > 1e-40)) return -400;
    if (ratio > 1e40) return 400;
    return 10 * std::log10(ratio);
}

void check_options(const kavrel_analysis_options& o) {
    require(std::isfinite(o.rate_hz) && o.rate_hz > 0, "the sample rate must be a positive number of hertz");
    require(o.bits >= 1 && o.bits <= 32, "bits must be 1 .. 32, not " + std::to_string(o.bits));
    require(valid_window(o.window), "unknown window " + std::to_string(static_cast<int>(o.window)));
    // Orders start at 2, so H harmonics need H - 1 entries, hence the limit of one above the
    // maximum. 1 asks for none.
    require(o.harmonics >= 1 && o.harmonics <= KAVREL_ANALYSIS_MAX_HARMONICS + 1,
            "harmonics must be 1 .. " + std::to_string(KAVREL_ANALYSIS_MAX_HARMONICS + 1) + ", not " +
                std::to_string(o.harmonics));
    // No lower limit: a negative ssb selects the window's default.
    require(o.ssb <= 1 << 20, "ssb " + std::to_string(o.ssb) + " is too wide");
    const double nyquist = o.rate_hz / 2;
    auto in_band = [&](bool given, double hz, const char* what) {
        if (!given) return;
        require(std::isfinite(hz) && hz > 0 && hz <= nyquist, std::string(what) + " " + hz_text(hz) +
                                                                  " is outside the band 0 .. " + hz_text(nyquist));
    };
    in_band(o.has_fundamental != 0, o.fundamental_hz, "the fundamental");
    in_band(o.has_second_tone != 0, o.second_tone_hz, "the second tone");
}

kavrel_analysis_result metrics_from_spectrum(const std::vector<double>& power, size_t n,
                                             const kavrel_analysis_options& o) {
    check_options(o);
    kavrel_analysis_result r{};
    r.samples = static_cast<int64_t>(n);
    r.rate_hz = o.rate_hz;
    r.bits = o.bits;
    r.window = o.window;
    r.ssb = o.ssb >= 0 ? o.ssb : default_ssb(o.window);
    const Spectrum s{power, n, o.rate_hz / static_cast<double>(n), r.ssb};
    // DC takes ssb + 1 bins and a lobe up to 2*ssb + 1, but they may overlap or not. With ssb 3
    // and 16 samples, top() is 8 and passes, yet a peak at bin 5 spans 2 .. 8 and leaves nothing,
    // so the noise bins are counted again later.
    if (static_cast<ptrdiff_t>(s.top()) <= 2 * s.ssb + 1)
        fail(KAVREL_ANALYSIS_BAD_SAMPLES, std::to_string(n) + " samples are too few for ssb " +
                                              std::to_string(s.ssb) + ": no bin is left for the noise");

    BinClaims claims(power);
    const Claimed dc = claims.claim(0, s.ssb);
    r.dc_dbfs = decibels(dc.power);

    // The fundamental: given, or the largest bin outside DC.
    size_t peak;
    if (o.has_fundamental) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(std::llround(o.fundamental_hz / s.bin_hz));
        if (at <= s.ssb)
            fail(KAVREL_ANALYSIS_BAD_ARGUMENT, "the fundamental " + hz_text(o.fundamental_hz) +
                                                   " falls on the DC bins 0 .. " + std::to_string(s.ssb));
        peak = peak_near(s, at, std::max<ptrdiff_t>(s.ssb, 1));
    } else {
        peak = static_cast<size_t>(s.ssb + 1);
        for (size_t k = peak; k <= s.top(); ++k)
            if (power[k] > power[peak]) peak = k;
    }
    const Tone fundamental = claim_tone(s, claims, peak);
    std::vector<size_t> tones{fundamental.bin};
    r.fundamental_bin = static_cast<int64_t>(fundamental.bin);
    r.fundamental_hz = fundamental.centre_bins * s.bin_hz;
    r.fundamental_dbfs = decibels(fundamental.power);
    const double pf = fundamental.power;

    // Harmonics 2 .. H, folded.
    double harmonic_power = 0;
    double spur_power = 0, spur_hz = 0;
    auto consider_spur = [&](double p, double hz) {
        if (p > spur_power) {
            spur_power = p;
            spur_hz = hz;
        }
    };
    for (int32_t order = 2; order <= o.harmonics; ++order) {
        // The refined centre is used because its error grows with the order: a centre of 100.4
        // puts the fifth harmonic at 502, the bare bin 100 would put it at 500.
        const double at = fold_bins(order * fundamental.centre_bins, n);
        Claimed c;
        // A skipped order leaves no entry, so the index in r.harmonics does not tell the order;
        // h.order does.
        if (!claim_at(s, claims, at, tones, c)) continue;
        kavrel_harmonic& h = r.harmonics[r.harmonic_count++];
        h.order = order;
        h.hz = at * s.bin_hz;
        h.dbfs = decibels(c.power);
        h.dbc = decibels(c.power / pf);
        harmonic_power += c.power;
        consider_spur(c.power, h.hz);
    }

    // Two-tone IMD: the second tone given, or the largest rest within 6 dB.
    double imd_power = 0;
    if (o.imd) {
        // 0 stands for no second tone, as bin 0 is DC.
        size_t second = 0;
        if (o.has_second_tone) {
            second = peak_near(s, static_cast<ptrdiff_t>(std::llround(o.second_tone_hz / s.bin_hz)),
                               std::max<ptrdiff_t>(s.ssb, 1));
            if (claims.is_claimed(second))
                fail(KAVREL_ANALYSIS_BAD_ARGUMENT, "the second tone " + hz_text(o.second_tone_hz) +
                                                       " falls on DC, the fundamental or a harmonic");
        } else {
            const BinClaims::Rest rest = claims.unclaimed(static_cast<size_t>(s.ssb) + 1, s.top());
            if (rest.bins && rest.largest >= kSecondToneWithin * power[fundamental.bin]) second = rest.largest_bin;
        }
        if (second) {
            const Tone tone2 = claim_tone(s, claims, second);
            if (o.has_second_tone || tone2.power >= kSecondToneWithin * pf) {
                tones.push_back(tone2.bin);
                r.has_imd = 1;
                r.second_tone_hz = tone2.centre_bins * s.bin_hz;
                r.second_tone_dbfs = decibels(tone2.power);
                // Sorted, so that m goes with the lower tone and k with the higher, whichever of
                // them is the fundamental.
                const double f1 = std::min(fundamental.centre_bins, tone2.centre_bins);
                const double f2 = std::max(fundamental.centre_bins, tone2.centre_bins);
                // Each row is order, m, k. Tones at bins 100 and 110 give products at 210, 10, 90,
                // 120, 310 and 320.
                static constexpr int kProducts[KAVREL_ANALYSIS_MAX_IMD_PRODUCTS][3] = {
                    {2, 1, 1}, {2, -1, 1}, {3, 2, -1}, {3, -1, 2}, {3, 2, 1}, {3, 1, 2}};
                double by_order[4] = {0, 0, 0, 0};
                for (const auto& [order, m, k] : kProducts) {
                    const double at = fold_bins(m * f1 + k * f2, n);
                    Claimed c;
                    if (!claim_at(s, claims, at, tones, c)) continue;
                    kavrel_imd_product& p = r.imd_products[r.imd_product_count++];
                    p.order = order;
                    p.m = m;
                    p.k = k;
                    p.hz = at * s.bin_hz;
                    p.dbc = decibels(c.power / pf);
                    by_order[order] += c.power;
                    imd_power += c.power;
                    consider_spur(c.power, p.hz);
                }
                r.imd2_dbc = decibels(by_order[2] / pf);
                r.imd3_dbc = decibels(by_order[3] / pf);
            }
        }
    }

    // Noise: every bin of 1 .. n/2 nobody claimed.
    const BinClaims::Rest noise = claims.unclaimed(1, s.top());
    if (noise.bins == 0)
        fail(KAVREL_ANALYSIS_BAD_SAMPLES, std::to_string(n) + " samples leave no bin for the noise");
    const double mean_noise_bin = noise.power / static_cast<double>(noise.bins);
    // Means per bin are compared, so a wide lobe gains nothing from its width: 0.7 over 7 bins
    // needs a noise mean of at most 0.01. The test for 0 catches silence, where 0 >= 0 would pass;
    // the negation refuses NaN.
    if (pf == 0 || !(pf / static_cast<double>(fundamental.bins) >= kToneOverNoise * mean_noise_bin)) {
        const std::string where = o.has_fundamental ? " at " + hz_text(o.fundamental_hz) : "";
        fail(KAVREL_ANALYSIS_NO_TONE, "no tone" + where + ": the largest component is less than 10 dB above "
                                                          "the mean noise bin");
    }
    // The worst other spur sits at the largest noise bin and is measured like
    // a tone, over its lobe, so a real spur reads its full power.
    const ptrdiff_t spur_bin = static_cast<ptrdiff_t>(noise.largest_bin);
    const BinClaims::Rest spur_lobe = claims.unclaimed(static_cast<size_t>(std::max<ptrdiff_t>(spur_bin - s.ssb, 1)),
                                                       static_cast<size_t>(spur_bin + s.ssb));
    consider_spur(spur_lobe.power, static_cast<double>(noise.largest_bin) * s.bin_hz);

    r.noise_dbfs = decibels(noise.power);
    r.snr_db = decibels(pf / noise.power);
    r.sinad_db = decibels(pf / (noise.power + harmonic_power + imd_power));
    r.thd_dbc = decibels(harmonic_power / pf);
    r.sfdr_dbc = decibels(pf / spur_power);
    r.worst_spur_hz = spur_hz;
    r.worst_spur_dbc = -r.sfdr_dbc;
    // An ideal N-bit converter reaches 6.02 N + 1.76 dB at full scale, so the tone's distance from
    // full scale is credited: 68 dB at -6 dBFS gives (68 - 1.76 + 6) / 6.02 = 12 bits.
    r.enob_bits = (r.sinad_db - 1.76 - r.fundamental_dbfs) / 6.02;
    // Spread over the width of a bin: 1e-10 in a 100 Hz bin is 1e-12 per hertz, or -120 dBFS/Hz.
    r.nsd_dbfs_hz = decibels(mean_noise_bin / s.bin_hz);
    return r;
}

}  // namespace kavrel::analysis
