// C exports of kavrel_analysis (skeleton: the interface links; the work follows).
#include "kavrel/analysis.h"

namespace {
thread_local const char* last_error = "";
int32_t not_built() {
    last_error = "not built yet";
    return KAVREL_ANALYSIS_INTERNAL;
}
}  // namespace

extern "C" {
const char* kavrel_analysis_last_error(void) { return last_error; }
const char* kavrel_analysis_version(void) { return KAVREL_VERSION; }
const char* kavrel_code_name(kavrel_code code) { return code == KAVREL_CODE_TWOS ? "twos" : "offset"; }
int32_t kavrel_code_from_name(const char*, kavrel_code*) { return not_built(); }
const char* kavrel_window_name(kavrel_window) { return "blackman-harris"; }
int32_t kavrel_window_from_name(const char*, kavrel_window*) { return not_built(); }
int32_t kavrel_window_default_ssb(kavrel_window) { return 4; }
int32_t kavrel_window_fill(kavrel_window, int64_t, double*) { return not_built(); }
int32_t kavrel_power_spectrum_dbfs(const kavrel_samples*, int32_t, int32_t, kavrel_window, double*, int64_t) {
    return not_built();
}
void kavrel_analysis_options_default(kavrel_analysis_options*) {}
int32_t kavrel_analyze(const kavrel_samples*, int32_t, const kavrel_analysis_options*, kavrel_analysis_result*) {
    return not_built();
}
int32_t kavrel_analysis_result_json(const kavrel_analysis_result*, char**) { return not_built(); }
int32_t kavrel_analysis_results_json(const kavrel_analysis_result*, int32_t, char**) { return not_built(); }
int32_t kavrel_analysis_result_text(const kavrel_analysis_result*, char**) { return not_built(); }
void kavrel_analysis_free(void*) {}
int32_t kavrel_histogram_analyze(const kavrel_samples*, int32_t, int32_t, kavrel_histogram_result**) {
    return not_built();
}
void kavrel_histogram_free(kavrel_histogram_result*) {}
int32_t kavrel_histogram_json(const kavrel_histogram_result*, char**) { return not_built(); }
int32_t kavrel_coherent_frequency(double, double, int64_t, double*) { return not_built(); }
int32_t kavrel_tone_synthesize(const double*, int32_t, double, int64_t, double, int32_t, kavrel_code,
                               kavrel_sample_type, void*, double*) {
    return not_built();
}
int32_t kavrel_file_format_from_name(const char*, kavrel_file_format*) { return not_built(); }
void kavrel_capture_meta_default(kavrel_capture_meta*) {}
int32_t kavrel_capture_read(const char*, kavrel_file_format, kavrel_capture**) { return not_built(); }
void kavrel_capture_free(kavrel_capture*) {}
int32_t kavrel_capture_write(const char*, kavrel_file_format, const kavrel_samples*, const kavrel_capture_meta*) {
    return not_built();
}
int32_t kavrel_capture_file_count(kavrel_file_format, int32_t) { return 0; }
int32_t kavrel_capture_file_name(const char*, kavrel_file_format, int32_t, char*, size_t) { return not_built(); }
int32_t kavrel_plot_spectrum(const char*, const kavrel_samples*, int32_t, const kavrel_analysis_options*,
                             const char*) {
    return not_built();
}
int32_t kavrel_plot_waveform(const char*, const kavrel_samples*, double, int64_t, int64_t, const char*) {
    return not_built();
}
int32_t kavrel_plot_capture(const char*, const kavrel_samples*, const kavrel_analysis_options*, const char*) {
    return not_built();
}
int32_t kavrel_plot_histogram(const char*, const kavrel_histogram_result*, const char*) { return not_built(); }
void kavrel_heatmap_options_default(kavrel_heatmap_options*) {}
int32_t kavrel_plot_heatmap(const char*, const double*, int32_t, int32_t, const kavrel_heatmap_options*) {
    return not_built();
}
}
