#include "brdctl/dac/pattern_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>


namespace kavrel::brdctl {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
// Room after the data for the closing line feed and for the class masks of
// the windows a line start up to 79 characters long looks at (two beyond
// the one it ends in).
constexpr size_t kPadding = 320;
constexpr uint64_t kMagnitudeCap = uint64_t{1} << 31;  // magnitude of INT32_MIN

// Without a branch on the sign, which random data cannot predict: the
// magnitude is negated arithmetically.
[[nodiscard]] int32_t saturated(bool negative, uint64_t magnitude) {
    const uint64_t mask = 0 - static_cast<uint64_t>(negative);
    const auto v = static_cast<int64_t>((std::min(magnitude, kMagnitudeCap) ^ mask) - mask);
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

// The positions of the set bits, plus `offset`, appended at out[count];
// four at a time, so that the loop ends no more often than every fourth
// bit. Writes up to three positions beyond the count.
void append_positions(uint64_t bits, uint32_t offset, uint32_t* out, size_t& count) {
    while (bits != 0) {
        uint32_t* at = out + count;
        for (int k = 0; k < 4; ++k) {
            at[k] = offset + static_cast<uint32_t>(std::countr_zero(bits));
            count += bits != 0;
            bits &= bits - 1;
        }
    }
}

}  // namespace

PatternTextReader::PatternTextReader(std::FILE* file, std::string_view delimiters, uint32_t values_per_line,
                                     TextKernel ceiling)
    : file_(file), values_per_line_(values_per_line), classifier_(delimiters, ceiling),
      buffer_(kFrontMargin + kBufferBytes + kPadding, '\n') {
    for (int c = 0; c < 256; ++c) {
        CharClass k = kOther;
        if (c >= '0' && c <= '9') k = kDigit;
        if (c == '+' || c == '-') k = kSign;
        if (c == ' ' || (c >= '\t' && c <= '\r')) k = kSpace;
        class_[c] = k;
    }
    for (const char d : delimiters) class_[static_cast<uint8_t>(d)] = kDelimiter;
    // The line feed ends its line whatever the set says, and a NUL ends the text.
    class_[static_cast<uint8_t>('\n')] = kLineFeed;
    class_[0] = kEnd;
    plain_digits_ = std::all_of(class_ + '0', class_ + '9' + 1, [](CharClass k) { return k == kDigit; });
    minus_signs_ = class_[static_cast<uint8_t>('-')] == kSign;
    // Without vector arithmetic the positions cost more than they save.
    uniform_ = values_per_line_ > 0 && ceiling != TextKernel::kPortable && vector_number_values();
    vector_windows_ = classifier_.kernel() == TextKernel::kAvx512 && vector_window_scan();
    // Room for the lines wanted and the numbers and line feeds of the
    // windows beyond them that are looked at.
    number_ends_.resize(kUniformLines * values_per_line_ + 2 * kWindowRoom);
    line_feeds_.resize(kUniformLines + 2 * kWindowRoom);
    next_lines_.resize(kUniformLines);
}

// Keeps at least one whole line read (79 characters) in the buffer unless
// the file ends first, and a line feed after the data.
void PatternTextReader::refill() {
    const size_t kept = end_ - begin_;
    std::memmove(data(), data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    while (!at_end_ && end_ <= kPatternLineRead) {
        const size_t got = std::fread(data() + end_, 1, kBufferBytes - end_, file_);
        end_ += got;
        if (got == 0) {
            at_end_ = true;
            failed_ = std::ferror(file_) != 0;
        }
    }
    data()[end_] = '\n';
}

size_t PatternTextReader::simple_lines(const char*& line, const char* data_end, const char* safe_end, int32_t* out,
                                       size_t max_lines) {
    const uint32_t a = values_per_line_;
    const char* window = line;
    TextMasks cur = classifier_.classify(window), next = classifier_.classify(window + 64);
    uint64_t separator_before = 1;  // what precedes a line start ends an item
    uint64_t digit_before = 0;
    uint64_t minus_before = 0;
    const char* line_start = line;
    int32_t* values = out;
    uint32_t k = 0;
    bool line_bad = false;  // something in the line needs the character loop
    size_t lines = 0;
    for (;;) {
        const uint64_t bad = unsimple_characters(cur, next, separator_before);
        const unsigned first_bad = bad ? static_cast<unsigned>(std::countr_zero(bad)) : 64;
        const uint64_t starts = cur.digit & ~(cur.digit << 1 | digit_before);
        for (uint64_t events = starts | cur.line_feed; events != 0; events &= events - 1) {
            const auto e = static_cast<unsigned>(std::countr_zero(events));
            const char* at = window + e;
            if ((cur.digit >> e & 1) != 0) {
                const uint64_t run = e ? cur.digit >> e | next.digit << (64 - e) : cur.digit;
                const auto n = static_cast<unsigned>(std::countr_one(run));
                if (n > 8) line_bad = true;
                if (line_bad || k == a) continue;
                const auto magnitude = static_cast<int64_t>(digits_value(load_characters(at), n));
                const auto negative = static_cast<int64_t>((cur.minus << 1 | minus_before) >> e & 1);
                values[k++] = static_cast<int32_t>((magnitude ^ -negative) + negative);
                continue;
            }
            if (line_bad || first_bad < e || at - line_start >= static_cast<std::ptrdiff_t>(kPatternLineRead)) {
                line = line_start;
                return lines;
            }
            for (; k < a; ++k) values[k] = 0;
            ++lines;
            values += a;
            k = 0;
            // The line feed after the data is no character of the line.
            line_start = at == data_end ? at : at + 1;
            if (lines == max_lines || line_start >= safe_end) {
                line = line_start;
                return lines;
            }
        }
        // A bad character after the window's last line feed is in the line
        // that goes on; a line longer than a read is the loop's.
        if (first_bad < 64) line_bad = true;
        window += 64;
        if (line_bad || window - line_start >= static_cast<std::ptrdiff_t>(kPatternLineRead)) {
            line = line_start;
            return lines;
        }
        separator_before = (cur.delimiter | cur.line_feed) >> 63;
        digit_before = cur.digit >> 63;
        minus_before = cur.minus >> 63;
        cur = next;
        next = classifier_.classify(window + 64);
    }
}

WindowPositions PatternTextReader::scan_windows(const char* first, const char* safe_end, size_t max_lines) {
    uint32_t* const ends = number_ends_.data();
    uint32_t* const feeds = line_feeds_.data();
    WindowPositions p;
    const char* window = first;
    TextMasks cur = classifier_.classify(window), next = classifier_.classify(window + 64);
    uint64_t separator_before = 1;  // what precedes a line start ends an item
    while (p.numbers + kWindowRoom <= number_ends_.size()) {
        const uint64_t bad = unsimple_characters(cur, next, separator_before);
        const auto offset = static_cast<uint32_t>(window - first);
        const uint64_t last_digits = cur.digit & ~(cur.digit >> 1 | next.digit << 63);
        append_positions(last_digits, offset, ends, p.numbers);
        append_positions(cur.line_feed, offset, feeds, p.line_feeds);
        if (bad != 0) {
            p.first_bad = offset + static_cast<uint32_t>(std::countr_zero(bad));
            break;
        }
        window += 64;
        const char* line_in_progress = p.line_feeds ? first + feeds[p.line_feeds - 1] + 1 : first;
        if (p.line_feeds >= max_lines || window >= safe_end ||
            window - line_in_progress >= static_cast<std::ptrdiff_t>(kPatternLineRead))
            break;
        separator_before = (cur.delimiter | cur.line_feed) >> 63;
        cur = next;
        next = classifier_.classify(window + 64);
    }
    return p;
}

size_t PatternTextReader::uniform_lines(const char*& line, const char* data_end, const char* safe_end, int32_t* out,
                                        size_t max_lines) {
    const uint32_t a = values_per_line_;
    if (!uniform_ || line[-1] != '\n') return 0;
    max_lines = std::min(max_lines, kUniformLines);
    const char* const first = line;
    uint32_t* const ends = number_ends_.data();
    uint32_t* const feeds = line_feeds_.data();
    const WindowPositions p =
        vector_windows_ ? scan_windows_avx512(first, safe_end, max_lines, classifier_.vector_delimiters(), ends,
                                              number_ends_.size() - kWindowRoom, feeds)
                        : scan_windows(first, safe_end, max_lines);
    // Lines are looked at only as far as there are numbers for them, so the
    // number after the last one's is at most the end mark.
    ends[p.numbers] = std::numeric_limits<uint32_t>::max();
    const size_t candidates = std::min({p.line_feeds, max_lines, p.numbers / a});
    const auto safe = static_cast<uint32_t>(safe_end - first);
    const auto data = static_cast<uint32_t>(data_end - first);
    size_t lines = (vector_windows_ ? accepted_lines_avx512 : accepted_lines)(ends, feeds, candidates, a, p.first_bad,
                                                                               data, safe, next_lines_.data());
    // A number of eight digits or more ends the run at its line.
    const size_t converted = number_values(first, ends, lines * a, minus_signs_, out, classifier_.kernel());
    lines = std::min(lines, converted / a);
    if (lines > 0) line = first + next_lines_[lines - 1];
    return lines;
}

// A line shorter than a read: every loop stops at its line feed, so none
// needs a bound. Each character's class is looked up once.
template <bool kPlainDigits>
const char* PatternTextReader::parse_to_line_feed(const char* p, int32_t* values) const {
    const CharClass* const cls = class_;
    const auto class_at = [cls](const char* q) { return cls[static_cast<uint8_t>(*q)]; };
    const uint32_t a = values_per_line_;
    uint32_t k = 0;
    CharClass c = class_at(p);
    for (;;) {
        while (c == kDelimiter) c = class_at(++p);
        if (c == kLineFeed) break;
        if (c == kEnd || k == a) {
            while (*p != '\n') ++p;  // the rest of the line is read but not looked at
            break;
        }
        while (c == kSpace) c = class_at(++p);
        const bool sign = c == kSign;
        const bool negative = sign & (*p == '-');
        p += sign;
        uint64_t magnitude = 0;
        unsigned n = 8;
        if constexpr (kPlainDigits) {
            const uint64_t word = load_characters(p);
            n = leading_digits(word);
            magnitude = n ? digits_value(word, n) : 0;
            p += n;
        }
        if (n == 8)
            for (; class_at(p) == kDigit; ++p)
                magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(*p - '0'), kMagnitudeCap);
        values[k++] = saturated(negative, magnitude);
        for (c = class_at(p); c > kEnd; c = class_at(++p)) {
        }
    }
    for (; k < a; ++k) values[k] = 0;
    return p;
}

// Any line, within its bound: the reference the faster paths agree with.
const char* PatternTextReader::parse_line(const char* p, const char* limit, int32_t* values) const {
    uint32_t k = 0;
    for (;;) {
        while (p < limit && at(p) == kDelimiter) ++p;
        if (p == limit) break;
        if (at(p) == kLineFeed) {
            ++p;
            break;
        }
        if (at(p) == kEnd || k == values_per_line_) {
            const void* line_feed = std::memchr(p, '\n', static_cast<size_t>(limit - p));
            p = line_feed ? static_cast<const char*>(line_feed) + 1 : limit;
            break;
        }
        while (p < limit && at(p) == kSpace) ++p;
        bool negative = false;
        if (p < limit && at(p) == kSign) negative = *p++ == '-';
        uint64_t magnitude = 0;
        for (; p < limit && at(p) == kDigit; ++p)
            magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(*p - '0'), kMagnitudeCap);
        values[k++] = saturated(negative, magnitude);
        while (p < limit && at(p) > kEnd) ++p;
    }
    for (; k < values_per_line_; ++k) values[k] = 0;
    return p;
}

template <bool kPlainDigits>
const char* PatternTextReader::any_line(const char* line, const char* data_end, int32_t* values) const {
    // Whether the line ends within its read is known from its first 79
    // characters (with the line feed after the data, which ends the last).
    const size_t room = std::min(static_cast<size_t>(data_end - line) + 1, kPatternLineRead);
    if (std::memchr(line, '\n', room)) {
        const char* stop = parse_to_line_feed<kPlainDigits>(line, values);
        return stop == data_end ? stop : stop + 1;
    }
    // A longer line is split where the read stops.
    return parse_line(line, line + kPatternLineRead, values);
}

template <bool kPlainDigits>
size_t PatternTextReader::read_lines(int32_t* out, size_t max_lines) {
    // After lines uniform_lines cannot take, simple_lines takes some before
    // uniform_lines looks again: the more, the more often it found none.
    constexpr size_t kShortestSimpleRun = 64;
    constexpr size_t kLongestSimpleRun = 65536;
    const uint32_t a = values_per_line_;
    size_t lines = 0;
    while (lines < max_lines) {
        if (end_ - begin_ <= kPatternLineRead && !at_end_) refill();
        if (failed_) return 0;
        if (begin_ == end_) break;
        // Lines that start well before the end of the data need no refill.
        const char* const data_end = data() + end_;
        const char* const safe_end = at_end_ ? data() + begin_ + 1 : data_end - kPatternLineRead;
        const char* line = data() + begin_;
        do {
            if constexpr (kPlainDigits) {
                const size_t uniform = uniform_lines(line, data_end, safe_end, out + lines * a, max_lines - lines);
                lines += uniform;
                if (lines == max_lines || line >= safe_end) break;
                if (uniform == kUniformLines) continue;
                simple_run_ = !uniform_ ? max_lines
                              : uniform  ? kShortestSimpleRun
                                         : std::clamp(2 * simple_run_, kShortestSimpleRun, kLongestSimpleRun);
                const size_t run = std::min(max_lines - lines, simple_run_);
                const size_t simple = simple_lines(line, data_end, safe_end, out + lines * a, run);
                lines += simple;
                if (lines == max_lines || line >= safe_end) break;
                if (simple == run) continue;
            }
            line = any_line<kPlainDigits>(line, data_end, out + lines * a);
            ++lines;
        } while (lines < max_lines && line < safe_end);
        begin_ = static_cast<size_t>(line - data());
    }
    return lines;
}

size_t PatternTextReader::read(int32_t* out, size_t max_lines) {
    return plain_digits_ ? read_lines<true>(out, max_lines) : read_lines<false>(out, max_lines);
}

}  // namespace kavrel::brdctl
