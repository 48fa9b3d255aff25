// The first step of reading a run of uniform lines: the 64-character windows
// from a line start, with where the numbers end (their last digits) and the
// line feeds are, counted from that start, up to a window with a character
// no simple line has, or one past enough line feeds, or one in a line longer
// than a read. The reader checks the lines from these positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace kavrel::brdctl {

struct WindowPositions {
    size_t numbers = 0;
    size_t line_feeds = 0;
    uint32_t first_bad = std::numeric_limits<uint32_t>::max();  // no character of that kind
};

// What one window can add to the positions kept: 64, the three the scalar
// loop writes beyond the count (the vector stores write no more than 64),
// and the end mark.
inline constexpr size_t kWindowRoom = 68;

// Whether scan_windows_avx512 runs on this CPU (AVX-512 with VBMI2).
bool vector_window_scan();

// The scan in AVX-512 registers, the positions compressed out of the masks:
// the same positions as the reader's scalar scan. `delimiters` at most
// eight; ends[] holds at least numbers_limit + kWindowRoom entries, feeds[]
// max_lines + kWindowRoom; the line feed before `first` and the characters
// up to 128 past safe_end must be readable.
WindowPositions scan_windows_avx512(const char* first, const char* safe_end, size_t max_lines,
                                    std::string_view delimiters, uint32_t* ends, size_t numbers_limit,
                                    uint32_t* feeds);

// The second step: from the positions of the first, how many of the
// `candidates` lines from the start are whole lines of `a` numbers. Line i
// holds numbers i*a to i*a+a-1, which end before its line feed, and number
// i*a+a ends after it; its line feed lies before first_bad and within a
// read of the line's start. The run ends after the line whose successor
// starts at `safe` or later. next_lines[i] gets where line i+1 starts (the
// line feed at `data`, after the data, is no character of its line).
// ends[] holds an entry at candidates*a (the end mark).
size_t accepted_lines(const uint32_t* ends, const uint32_t* feeds, size_t candidates, uint32_t a, uint32_t first_bad,
                      uint32_t data, uint32_t safe, uint32_t* next_lines);
// The same in AVX-512 registers, sixteen lines at a time.
size_t accepted_lines_avx512(const uint32_t* ends, const uint32_t* feeds, size_t candidates, uint32_t a,
                             uint32_t first_bad, uint32_t data, uint32_t safe, uint32_t* next_lines);

}  // namespace kavrel::brdctl
