// A board's identity as `list --json` and `info --json` show it.
#pragma once

#include <nlohmann/json.hpp>

#include "cli/common/board_access.h"

namespace kavrel::cli {

// serial, revision ("D" or "early"), family, firmware_version,
// firmware_type (null on the earlier board), fx3, ftdi_ports.
inline nlohmann::json board_json(const tool::BoardInfo& b) {
    return {{"serial", b.serial},
            {"revision", tool::revision_name(b.revision)},
            {"family", b.family},
            {"firmware_version", b.firmware_version},
            {"firmware_type", b.firmware_type ? nlohmann::json(*b.firmware_type) : nlohmann::json(nullptr)},
            {"fx3", b.fx3},
            {"ftdi_ports", b.ftdi_ports}};
}

}  // namespace kavrel::cli
