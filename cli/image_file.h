// Image files for the loads: present, readable, not empty, and of the kind
// the load expects.
#pragma once

#include <cstdint>
#include <string>

namespace kavrel::cli {

enum class ImageKind { fpga, fx3 };

// The image's size in bytes; throws Failure naming what is wrong with it.
uint64_t check_image(const std::string& path, ImageKind kind);

}  // namespace kavrel::cli
