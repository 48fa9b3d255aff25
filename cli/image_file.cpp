/*
 * Checks an image path before a load, from existence to file kind to size to its first two bytes,
 * and stops at the first test that fails.
 */
#include "cli/image_file.h"

#include <filesystem>
#include <fstream>

#include "cli/context.h"

namespace kavrel::cli {

namespace {
// An FX3 boot image begins with these two bytes.
constexpr char kFx3Signature[] = "CY";
}  // namespace

uint64_t check_image(const std::string& path, ImageKind kind) {
    std::error_code ec;
    // Links are followed, so a link to a regular file passes.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) throw Failure(path + ": no such file");
    if (!std::filesystem::is_regular_file(status)) throw Failure(path + ": not a file");
    const uint64_t size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    char head[2] = {};
    // One message covers both a failed size query and a failed open.
    if (ec || !in) throw Failure(path + ": cannot be read");
    if (size == 0) throw Failure(path + ": empty, not an image");
    in.read(head, sizeof head);
    // The count is tested so that a one-byte file is never taken for an FX3 image.
    const bool fx3 = in.gcount() == 2 && head[0] == kFx3Signature[0] && head[1] == kFx3Signature[1];
    if (kind == ImageKind::fx3 && !fx3)
        throw Failure(path + ": not an FX3 firmware image (it does not begin with \"CY\")");
    if (kind == ImageKind::fpga && fx3)
        throw Failure(path + ": an FX3 firmware image, not an FPGA image (load it with 'kavrel fx3 load')");
    return size;
}

}  // namespace kavrel::cli
