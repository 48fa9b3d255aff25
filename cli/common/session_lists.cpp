/*
 * Reads extra session entries from a file and joins them with a tool's own entries into two lists.
 * read_session_file trims and splits the lines and appends to the caller's vector; session_lists
 * then writes names and values in step, so that equal positions in the two lists belong together.
 * The lane helpers work out the link layout.
 */
#include "cli/common/session_lists.h"

#include <algorithm>
#include <fstream>

namespace kavrel::tool {

namespace {

constexpr int kMaxLanes = 8;

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool read_session_file(const std::string& path, std::vector<SessionEntry>& entries, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the session file " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        // Splits at the first '=', so "a = b=c" gives the value "b=c". Without one, both fields
        // stay empty and the check below rejects the line.
        const size_t eq = text.find('=');
        SessionEntry e;
        if (eq != std::string::npos) {
            e.name = trim(text.substr(0, eq));
            e.value = trim(text.substr(eq + 1));
        }
        // The lists separate entries by line feeds, so none may hold one, and
        // an empty entry would not count: the two lists would no longer pair.
        if (e.name.empty() || e.value.empty()) {
            error = path + ":" + std::to_string(number) + ": expected NAME = VALUE, found '" + text + "'";
            return false;
        }
        entries.push_back(std::move(e));
    }
    // getline also stops at the end of the file; bad() singles out a read error. Entries appended
    // before a failure stay in the vector.
    if (in.bad()) {
        error = "cannot read the session file " + path;
        return false;
    }
    return true;
}

void session_lists(const std::vector<SessionEntry>& entries, const std::vector<SessionEntry>& extra,
                   std::string& names, std::string& values) {
    names.clear();
    values.clear();
    for (const auto* list : {&entries, &extra})
        for (const SessionEntry& e : *list) {
            names += e.name + "\n";
            values += e.value + "\n";
        }
}

// The lower bound keeps octets_per_frame from dividing by zero; 12 channels give 8 lanes.
int link_lanes(int channels) { return std::clamp(channels, 1, kMaxLanes); }

std::string identity_lane_mapping(int lanes) {
    std::string map;
    for (int l = 0; l < lanes; ++l) map += (l ? ",lane" : "lane") + std::to_string(l) + ":" + std::to_string(l);
    return map;
}

// Two octets per converter sample, spread over the lanes.
int octets_per_frame(int channels, int lanes) { return std::max(1, 2 * channels / lanes); }

}  // namespace kavrel::tool
