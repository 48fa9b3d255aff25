// The two parameter lists a board session takes, built from entries: the
// tool's own entries first, a caller's after them (so theirs win), and the
// link layout both sessions share.
#pragma once

#include <string>
#include <vector>

namespace kavrel::tool {

// One session entry: a board-library key (or a caption the library turns
// into one) and its value text.
struct SessionEntry {
    std::string name;
    std::string value;
};

// Reads a session file: one "name = value" entry a line; blank lines and
// lines starting with '#' are skipped. False with `error` naming the line
// that does not parse.
bool read_session_file(const std::string& path, std::vector<SessionEntry>& entries, std::string& error);

// `entries` then `extra` as the library's two lists (entries separated by
// line feeds).
void session_lists(const std::vector<SessionEntry>& entries, const std::vector<SessionEntry>& extra,
                   std::string& names, std::string& values);

// JESD204B lanes for a channel count (one per channel, at most 8), the
// identity lane mapping "lane0:0,lane1:1,..." and the octets per frame of
// 16-bit samples over those lanes.
int link_lanes(int channels);
std::string identity_lane_mapping(int lanes);
int octets_per_frame(int channels, int lanes);

}  // namespace kavrel::tool
