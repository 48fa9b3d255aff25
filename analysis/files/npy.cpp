// numpy's .npy: magic, version, a little-endian header length, a Python
// dict literal {'descr', 'fortran_order', 'shape'} padded to 64 bytes, data.
#include <cctype>
#include <cstring>
#include <map>
#include <variant>
#include <vector>

#include "analysis/error.h"
#include "analysis/files/atomic_file.h"
#include "analysis/files/formats.h"
#include "analysis/samples.h"

namespace kavrel::analysis {

namespace {

constexpr char kMagic[] = "\x93NUMPY";
// Leaves out the literal's terminating NUL, which sizeof would count.
constexpr size_t kMagicSize = 6;

using Value = std::variant<std::string, bool, std::vector<int64_t>>;

// The header's dict literal, as numpy writes it (strings, True/False, tuples of ints).
class HeaderParser {
public:
    // Keeps a view and a reference, so the header bytes and `name` must outlive the parser.
    HeaderParser(std::string_view text, const std::string& name) : text_(text), name_(name) {}

    // A comma before the closing brace is accepted, as numpy writes one. A repeated key keeps its
    // last value, and text after the brace (the padding) is not looked at.
    std::map<std::string, Value> dict() {
        std::map<std::string, Value> out;
        expect('{');
        while (!take('}')) {
            std::string key = string();
            expect(':');
            out[key] = value();
            if (!take(',')) {
                expect('}');
                break;
            }
        }
        return out;
    }

private:
    [[noreturn]] void bad(const std::string& why) {
        fail(KAVREL_ANALYSIS_BAD_FILE, name_ + ": broken .npy header (" + why + ")");
    }
    void skip() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Consumes `c` if it comes next after whitespace. On a mismatch the whitespace stays skipped
    // but the character is left, so callers can try one alternative after another.
    bool take(char c) {
        skip();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) bad(std::string("expected '") + c + "'");
    }
    // Either quote opens a text and the same one must close it. Backslashes are not escapes here;
    // they are kept as they stand.
    std::string string() {
        skip();
        if (at_ >= text_.size() || (text_[at_] != '\'' && text_[at_] != '"')) bad("expected a quoted key or text");
        const char quote = text_[at_++];
        const size_t end = text_.find(quote, at_);
        if (end == std::string_view::npos) bad("unterminated text");
        std::string out(text_.substr(at_, end - at_));
        at_ = end + 1;
        return out;
    }
    // The first character picks the kind: quote, True or False, else a tuple. `at_` moves only
    // past characters that were found, so it stays within the text and substr cannot throw at the
    // end of it.
    Value value() {
        skip();
        if (at_ < text_.size() && (text_[at_] == '\'' || text_[at_] == '"')) return string();
        if (text_.substr(at_, 4) == "True") return at_ += 4, Value(true);
        if (text_.substr(at_, 5) == "False") return at_ += 5, Value(false);
        if (!take('(')) bad("unexpected value");
        std::vector<int64_t> dims;
        while (!take(')')) {
            skip();
            int64_t v = 0;
            size_t digits = 0;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
                // Fifteen digits stay far below the int64_t limit, so the multiplication below
                // cannot overflow. A minus sign is not a digit, so negative dimensions fail as
                // "not a number".
                if (++digits > 15) bad("a dimension is too large");
                v = v * 10 + (text_[at_++] - '0');
            }
            if (digits == 0) bad("a dimension is not a number");
            dims.push_back(v);
            // Handles numpy's one-element form "(1000,)" as well as "(2, 1000)". An empty "()"
            // gives no dimensions, which decode_npy refuses.
            if (!take(',')) {
                expect(')');
                break;
            }
        }
        return dims;
    }

    std::string_view text_;
    const std::string& name_;
    size_t at_ = 0;
};

// Takes one byte-order mark and a two-character kind. Only '>' selects big-endian: ">i2" gives a
// 2-byte I16 with the flag set, while "<i2" and "=i2" give it clear.
StoredType stored_type(const std::string& descr, const std::string& name) {
    if (descr.size() == 3 && (descr[0] == '<' || descr[0] == '>' || descr[0] == '|' || descr[0] == '=')) {
        const bool big = descr[0] == '>';
        const std::string kind = descr.substr(1);
        static const std::pair<const char*, StoredType> kinds[] = {
            {"i1", {Stored::I8, 1, false}},  {"u1", {Stored::U8, 1, false}},  {"i2", {Stored::I16, 2, false}},
            {"u2", {Stored::U16, 2, false}}, {"i4", {Stored::I32, 4, false}}, {"f4", {Stored::F32, 4, false}},
            {"f8", {Stored::F64, 8, false}}};
        for (const auto& [text, type] : kinds)
            if (kind == text) return {type.kind, type.size, big};
    }
    fail(KAVREL_ANALYSIS_BAD_FILE, name + ": .npy element type '" + descr +
                                       "' is not one of i1, u1, i2, u2, i4, f4, f8");
}

}  // namespace

CapturePtr decode_npy(std::span<const uint8_t> bytes, const std::string& name) {
    // Ten bytes are the magic, two version bytes and the 2-byte length of version 1, so reading
    // bytes[6] to bytes[9] is in range from here on.
    if (bytes.size() < kMagicSize + 4 || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0)
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ": not a .npy file (no \\x93NUMPY magic)");
    const uint8_t major = bytes[6];
    size_t header_size, header_start;
    if (major == 1) {
        header_size = bytes[8] | size_t{bytes[9]} << 8;
        header_start = 10;
    } else if (major == 2 || major == 3) {
        if (bytes.size() < 12) fail(KAVREL_ANALYSIS_BAD_FILE, name + ": truncated .npy header");
        // Versions 2 and 3 widen the length to 4 bytes, which moves the header's start from 10 to
        // 12.
        header_size = bytes[8] | size_t{bytes[9]} << 8 | size_t{bytes[10]} << 16 | size_t{bytes[11]} << 24;
        header_start = 12;
    } else {
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ": .npy version " + std::to_string(major) + " is not known");
    }
    // `header_start` is at most bytes.size() by now, so the subtraction cannot wrap.
    if (header_size > bytes.size() - header_start) fail(KAVREL_ANALYSIS_BAD_FILE, name + ": truncated .npy header");
    const std::string_view header(reinterpret_cast<const char*>(bytes.data()) + header_start, header_size);
    auto dict = HeaderParser(header, name).dict();

    auto field = [&](const char* key) -> const Value& {
        const auto found = dict.find(key);
        if (found == dict.end()) fail(KAVREL_ANALYSIS_BAD_FILE, name + ": .npy header has no '" + key + "'");
        return found->second;
    };
    // get_if gives null when the field holds another kind, which is tested for all three at once
    // below.
    const auto* descr = std::get_if<std::string>(&field("descr"));
    const auto* fortran = std::get_if<bool>(&field("fortran_order"));
    const auto* shape = std::get_if<std::vector<int64_t>>(&field("shape"));
    if (!descr || !fortran || !shape) fail(KAVREL_ANALYSIS_BAD_FILE, name + ": .npy header field of the wrong kind");
    const StoredType stored = stored_type(*descr, name);
    if (shape->empty() || shape->size() > 2)
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ": a capture is 1-D (samples) or 2-D (channels, samples), not " +
                                           std::to_string(shape->size()) + "-D");
    const int64_t channels = shape->size() == 2 ? (*shape)[0] : 1;
    const int64_t samples = shape->back();
    // Must come before the size check, which divides by `channels`. It also keeps the later cast
    // to int32_t exact.
    if (channels < 1 || channels > 65536)
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ": " + std::to_string(channels) + " channels");
    const size_t data_start = header_start + header_size;
    // Bytes beyond the last sample are accepted. For shape (2, 1000) of i2, 3999 bytes give 3999 /
    // 2 / 2 = 999 samples per channel, fewer than 1000, so the file is refused.
    const size_t have = bytes.size() - data_start;
    // Dimensions are at most 15 digits each, so the product cannot overflow
    // once compared against the bytes present.
    if (static_cast<uint64_t>(samples) > have / stored.size / static_cast<uint64_t>(channels))
        fail(KAVREL_ANALYSIS_BAD_FILE, name + ": truncated: the header says " + std::to_string(channels) + " x " +
                                           std::to_string(samples) + " elements, the file holds " +
                                           std::to_string(have / stored.size));
    CapturePtr capture = allocate_capture(memory_type(stored.kind), static_cast<int32_t>(channels), samples);
    set_text(capture->meta.datatype, *descr);
    // In Fortran order the first index, the channel, varies fastest, so the samples lie
    // interleaved. With one channel both orders are the same.
    decode_samples(bytes.subspan(data_start), stored, *fortran && channels > 1, *capture);
    return capture;
}

// The shape is written as (channels, samples) even for one channel, so the channels follow each
// other in the file.
void write_npy(const std::string& path, const kavrel_samples& in) {
    const char* descr = in.type == KAVREL_SAMPLE_I16 ? "<i2" : "<i4";
    std::string header = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" +
                         std::to_string(in.channels) + ", " + std::to_string(in.samples) + "), }";
    // Magic, version, length and header fill a multiple of 64 bytes, ending in a newline.
    const size_t total = (10 + header.size() + 1 + 63) / 64 * 64;
    header.append(total - 10 - header.size() - 1, ' ');
    header += '\n';
    std::string prefix(kMagic, kMagicSize);
    prefix += '\x01';
    // Appended as a char: as a string literal the NUL would end the text and add nothing.
    prefix += '\x00';
    prefix += static_cast<char>(header.size() & 0xFF);
    prefix += static_cast<char>(header.size() >> 8);
    AtomicFile file(path);
    file.write(prefix.data(), prefix.size());
    file.write(header.data(), header.size());
    for (int32_t c = 0; c < in.channels; ++c)
        encode_channel(in, c, [&](const void* p, size_t n) { file.write(p, n); });
    file.rename();
}

}  // namespace kavrel::analysis
