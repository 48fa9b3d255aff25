#include "brdctl/dac/pattern_line_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "brdctl/dac/byte_masks.h"

namespace kavrel::brdctl {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
// Room after the data for the closing line feed and for the class masks of
// two 64-byte windows past the last line start.
constexpr size_t kPadding = 192;
constexpr uint64_t kMagnitudeCap = uint64_t{1} << 31;  // magnitude of INT32_MIN

// Without a branch on the sign, which random data cannot predict: the
// magnitude is negated arithmetically.
int32_t saturated(bool negative, uint64_t magnitude) {
    const uint64_t mask = 0 - static_cast<uint64_t>(negative);
    const auto v = static_cast<int64_t>((std::min(magnitude, kMagnitudeCap) ^ mask) - mask);
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

PatternLineReader::PatternLineReader(std::FILE* file, std::string_view delimiters, uint32_t values_per_line,
                                     bool vector)
    : file_(file), values_per_line_(values_per_line), classifier_(delimiters, vector),
      buffer_(kBufferBytes + kPadding) {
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
}

// Keeps at least one whole line read (79 characters) in the buffer unless
// the file ends first, and a line feed after the data.
void PatternLineReader::refill() {
    const size_t kept = end_ - begin_;
    std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    while (!at_end_ && end_ <= kPatternLineRead) {
        const size_t got = std::fread(buffer_.data() + end_, 1, kBufferBytes - end_, file_);
        end_ += got;
        if (got == 0) {
            at_end_ = true;
            failed_ = std::ferror(file_) != 0;
        }
    }
    buffer_[end_] = '\n';
    window_ = nullptr;  // the bytes moved
}

const char* PatternLineReader::simple_line(const char* line, const char* data_end, int32_t* values) {
    // Fresh masks after a refill, or past a long line.
    if (!window_ || line < window_ || line - window_ >= 128) {
        window_ = line;
        masks_[0] = classifier_.classify(line);
        masks_[1] = classifier_.classify(line + 64);
    }
    while (line - window_ >= 64) {
        window_ += 64;
        masks_[0] = masks_[1];
        masks_[1] = classifier_.classify(window_ + 64);
    }
    const TextMasks m = masks_[0].from(static_cast<unsigned>(line - window_), masks_[1]);
    if (m.line_feed == 0) return nullptr;
    const unsigned length = static_cast<unsigned>(std::countr_zero(m.line_feed));
    const uint64_t in_line = (uint64_t{1} << length) - 1;  // length < 64
    // Signs only right before digits and right after a delimiter or the
    // line start, nothing but digits, signs and delimiters.
    const uint64_t sign = m.sign & in_line;
    // A carriage return may end the line (its item ends there as at a delimiter).
    uint64_t other = m.other & in_line;
    if (other != 0 && other == uint64_t{1} << (length - 1) && line[length - 1] == '\r') other = 0;
    if (other != 0 || (sign & ~(m.digit >> 1)) != 0 || (sign & ~(m.delimiter << 1 | 1)) != 0)
        return nullptr;
    const uint64_t digits = m.digit & in_line;
    uint64_t starts = digits & ~(digits << 1);
    // Written straight to the line's values: a line that turns out not to
    // be simple is parsed again from its start.
    uint32_t k = 0;
    for (; starts != 0 && k < values_per_line_; ++k, starts &= starts - 1) {
        const unsigned s = static_cast<unsigned>(std::countr_zero(starts));
        const unsigned n = static_cast<unsigned>(std::countr_one(digits >> s));
        if (n > 8) return nullptr;
        const auto magnitude = static_cast<int64_t>(digits_value(load_characters(line + s), n));
        const auto negative = static_cast<int64_t>((m.minus << 1) >> s & 1);
        values[k] = static_cast<int32_t>((magnitude ^ -negative) + negative);
    }
    for (; k < values_per_line_; ++k) values[k] = 0;
    const char* stop = line + length;
    return stop == data_end ? stop : stop + 1;  // the line feed after the data is no character of the line
}

// A line shorter than a read: every loop stops at its line feed, so none
// needs a bound. Each character's class is looked up once.
template <bool kPlainDigits>
const char* PatternLineReader::parse_to_line_feed(const char* p, int32_t* values) const {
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
const char* PatternLineReader::parse_line(const char* p, const char* limit, int32_t* values) const {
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
const char* PatternLineReader::next_line(const char* line, const char* data_end, int32_t* values) {
    if constexpr (kPlainDigits) {
        if (const char* next = simple_line(line, data_end, values)) return next;
    }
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
size_t PatternLineReader::read_lines(int32_t* out, size_t max_lines) {
    size_t lines = 0;
    while (lines < max_lines) {
        if (end_ - begin_ <= kPatternLineRead && !at_end_) refill();
        if (failed_) return 0;
        if (begin_ == end_) break;
        // Lines that start well before the end of the data need no refill.
        const char* const data_end = buffer_.data() + end_;
        const char* const safe_end = at_end_ ? buffer_.data() + begin_ + 1 : data_end - kPatternLineRead;
        const char* line = buffer_.data() + begin_;
        do {
            line = next_line<kPlainDigits>(line, data_end, out + lines * values_per_line_);
            ++lines;
        } while (lines < max_lines && line < safe_end);
        begin_ = static_cast<size_t>(line - buffer_.data());
    }
    return lines;
}

size_t PatternLineReader::read(int32_t* out, size_t max_lines) {
    return plain_digits_ ? read_lines<true>(out, max_lines) : read_lines<false>(out, max_lines);
}

}  // namespace kavrel::brdctl
