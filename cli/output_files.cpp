/*
 * Serves the commands that write captures: it maps format names to library formats, tests the
 * target folder and lists the file names to expect. The functions share no state and report
 * trouble by throwing, UsageError for a bad option and Failure for the rest.
 */
#include "cli/output_files.h"

#include <unistd.h>

#include <filesystem>

#include "cli/context.h"

namespace kavrel::cli {

kavrel_file_format capture_format(const std::string& name, int bits) {
    if (name == "sigmf") return KAVREL_FORMAT_SIGMF;
    if (name == "npy") return KAVREL_FORMAT_NPY;
    if (name == "csv") return KAVREL_FORMAT_CSV;
    if (name == "raw") return bits > 16 ? KAVREL_FORMAT_RAW_I32 : KAVREL_FORMAT_RAW_I16;
    throw UsageError("--format: '" + name + "' is not sigmf, npy, raw or csv");
}

void check_output_folder(const std::string& path, const std::string& option) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "out.csv" has no parent, so the current folder is tested instead.
    const std::string folder = parent.empty() ? "." : parent.string();
    std::error_code ec;
    // With an error code argument is_directory returns false where it would otherwise throw, so
    // each such case ends in the same Failure.
    if (!std::filesystem::is_directory(folder, ec))
        throw Failure(option + ": the folder '" + folder + "' does not exist");
    // Creating a file needs search permission on the folder as well as write permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0) throw Failure(option + ": the folder '" + folder + "' cannot be written");
}

std::vector<std::string> capture_file_names(const std::string& base, kavrel_file_format format, int channels) {
    std::vector<std::string> names;
    const int32_t count = kavrel_capture_file_count(format, channels);
    for (int32_t i = 0; i < count; ++i) {
        std::string name(base.size() + 64, '\0');
        // An index the library gives no name for is skipped, so the list can be shorter than
        // count.
        if (kavrel_capture_file_name(base.c_str(), format, i, name.data(), name.size()) != KAVREL_ANALYSIS_OK) continue;
        // Cuts the zero padding; without this the string would keep its full buffer length.
        name.resize(name.find('\0'));
        names.push_back(name);
    }
    return names;
}

void check_analysis(int32_t status, const std::string& what) {
    if (status != KAVREL_ANALYSIS_OK) throw Failure(what + ": " + kavrel_analysis_last_error());
}

}  // namespace kavrel::cli
