#include "brdctl/dac/pattern_text.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kavrel::brdctl {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;
constexpr uint64_t kMagnitudeCap = uint64_t{1} << 31;  // magnitude of INT32_MIN

int32_t saturated(bool negative, uint64_t magnitude) {
    if (negative) return magnitude >= kMagnitudeCap ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
    return magnitude >= kMagnitudeCap ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

}  // namespace

PatternTextReader::PatternTextReader(std::FILE* file, std::string_view delimiters, uint32_t values_per_line)
    : file_(file), values_per_line_(values_per_line), buffer_(kBufferBytes) {
    for (int c = 0; c < 256; ++c) {
        CharClass k = kOther;
        if (c >= '0' && c <= '9') k = kDigit;
        if (c == '+' || c == '-') k = kSign;
        if (c == ' ' || (c >= '\t' && c <= '\r')) k = kSpace;
        class_[c] = k;
    }
    for (const char d : delimiters) class_[static_cast<uint8_t>(d)] = kDelimiter;
    class_[0] = kEnd;
}

// Keeps at least one whole line read (79 characters) in the buffer unless
// the file ends first.
void PatternTextReader::refill() {
    const size_t kept = end_ - begin_;
    std::memmove(buffer_.data(), buffer_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    while (!at_end_ && end_ <= kPatternLineRead) {
        const size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        end_ += got;
        if (got == 0) {
            at_end_ = true;
            failed_ = std::ferror(file_) != 0;
        }
    }
}

void PatternTextReader::parse_line(const char* p, const char* end, int32_t* values) const {
    const auto cls = [this](const char* c) { return class_[static_cast<uint8_t>(*c)]; };
    uint32_t k = 0;
    while (k < values_per_line_) {
        while (p < end && cls(p) == kDelimiter) ++p;
        if (p == end || cls(p) == kEnd) break;
        while (p < end && cls(p) == kSpace) ++p;
        bool negative = false;
        if (p < end && cls(p) == kSign) negative = *p++ == '-';
        uint64_t magnitude = 0;
        for (; p < end && cls(p) == kDigit; ++p)
            magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(*p - '0'), kMagnitudeCap);
        values[k++] = saturated(negative, magnitude);
        while (p < end && cls(p) != kDelimiter && cls(p) != kEnd) ++p;
    }
    for (; k < values_per_line_; ++k) values[k] = 0;
}

size_t PatternTextReader::read(int32_t* out, size_t max_lines) {
    size_t lines = 0;
    while (lines < max_lines && !failed_) {
        if (end_ - begin_ <= kPatternLineRead && !at_end_) refill();
        if (failed_ || begin_ == end_) break;
        const char* line = buffer_.data() + begin_;
        const size_t window = std::min(kPatternLineRead, end_ - begin_);
        const void* line_feed = std::memchr(line, '\n', window);
        const size_t length = line_feed ? static_cast<size_t>(static_cast<const char*>(line_feed) - line) + 1 : window;
        parse_line(line, line + length, out + lines * values_per_line_);
        begin_ += length;
        ++lines;
    }
    return failed_ ? 0 : lines;
}

}  // namespace kavrel::brdctl
