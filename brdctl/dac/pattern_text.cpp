#include "brdctl/dac/pattern_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kavrel::brdctl {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
// Room after the data for the closing line feed and for reading 8
// characters from the last one.
constexpr size_t kPadding = 16;
constexpr uint64_t kMagnitudeCap = uint64_t{1} << 31;  // magnitude of INT32_MIN

// Without a branch on the sign, which random data cannot predict: the
// magnitude is negated arithmetically.
int32_t saturated(bool negative, uint64_t magnitude) {
    const uint64_t mask = 0 - static_cast<uint64_t>(negative);
    const auto v = static_cast<int64_t>((std::min(magnitude, kMagnitudeCap) ^ mask) - mask);
    return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

PatternTextReader::PatternTextReader(std::FILE* file, std::string_view delimiters, uint32_t values_per_line)
    : file_(file), values_per_line_(values_per_line), buffer_(kBufferBytes + kPadding) {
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
void PatternTextReader::refill() {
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
}

// The common line, shorter than a read: every loop stops at the line feed
// (a real one, or the one after the data), so none needs a bound. Each
// character's class is looked up once.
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

// Any line, within its bound: the reference the fast path agrees with.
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
size_t PatternTextReader::read_lines(int32_t* out, size_t max_lines) {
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
            int32_t* values = out + lines * values_per_line_;
            const char* stop = parse_to_line_feed<kPlainDigits>(line, values);
            // The line feed after the data is no character of the line.
            const size_t length = static_cast<size_t>(stop - line) + (stop != data_end ? 1 : 0);
            // A longer line is split where the read stops: parse it again
            // within that bound.
            line = length <= kPatternLineRead ? line + length : parse_line(line, line + kPatternLineRead, values);
            ++lines;
        } while (lines < max_lines && line < safe_end);
        begin_ = static_cast<size_t>(line - buffer_.data());
    }
    return lines;
}

size_t PatternTextReader::read(int32_t* out, size_t max_lines) {
    return plain_digits_ ? read_lines<true>(out, max_lines) : read_lines<false>(out, max_lines);
}

}  // namespace kavrel::brdctl
