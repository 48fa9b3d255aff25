/*
 * Keeps two separate byte spaces: a capture stream generated on demand by the current source, and
 * host data stored in 64 KiB pages that are created when first written. The stream and append each
 * advance a position of their own, while write and read_words take explicit offsets. Host data
 * never appears in the stream.
 */
#include "emu/ddr/ddr.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kavrel::emu {

Ddr::Ddr() : source_(make_source("ramp")) {}

bool Ddr::set_source(std::string_view description) {
    // Parsed before anything changes, so a bad description leaves the current source and position
    // as they were.
    auto s = make_source(description);
    if (!s) return false;
    source_ = std::move(s);
    stream_position_ = 0;  // a new source's stream starts from its beginning
    return true;
}

void Ddr::read_stream(std::span<uint8_t> out) {
    // Generated a block at a time, so no read allocates or holds more.
    constexpr size_t kBlockWords = 4096;
    uint16_t words[kBlockWords];
    for (size_t done = 0; done < out.size();) {
        const uint64_t at = stream_position_ + done;
        // An odd position starts inside a word. For 4 bytes from byte 3, skip is 1 and n is 3:
        // words 1 to 3 are generated and the high byte of word 1 goes out first.
        const size_t skip = static_cast<size_t>(at & 1);
        const size_t n = std::min(kBlockWords, (out.size() - done + skip + 1) / 2);
        source_->fill(at / 2, {words, n});
        const size_t bytes = std::min(2 * n - skip, out.size() - done);
        // Memory order equals stream order only on a little-endian host and from a word boundary;
        // the loop covers the other cases.
        if (std::endian::native == std::endian::little && skip == 0) {
            std::memcpy(out.data() + done, words, bytes);
        } else {
            for (size_t i = 0; i < bytes; ++i) {
                const size_t b = i + skip;
                out[done + i] = static_cast<uint8_t>(words[b / 2] >> (8 * (b & 1)));
            }
        }
        done += bytes;
    }
    stream_position_ += out.size();
}

void Ddr::write(uint64_t byte_offset, std::span<const uint8_t> data) {
    size_t done = 0;
    // Data past kBytes is dropped. kBytes is a multiple of the page size, so no chunk straddles it
    // and testing each chunk's start is enough.
    while (done < data.size() && byte_offset + done < kBytes) {
        const uint64_t at = byte_offset + done;
        auto& page = pages_[at / kPageBytes];
        if (!page) page = std::make_unique<Page>(Page{});
        const size_t in_page = static_cast<size_t>(at % kPageBytes);
        const size_t n = std::min(kPageBytes - in_page, data.size() - done);
        std::memcpy(page->data() + in_page, data.data() + done, n);
        done += n;
    }
}

void Ddr::append(std::span<const uint8_t> data) {
    write(write_position_, data);
    // Advances by the whole length, including bytes that write dropped.
    write_position_ += data.size();
}

size_t Ddr::read_words(uint64_t word_offset, std::span<uint16_t> out) const {
    constexpr uint64_t kWords = kBytes / 2;
    // Tested first because the unsigned subtraction would wrap for an offset past the end.
    const uint64_t left = word_offset < kWords ? kWords - word_offset : 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), left));
    // A page at a time: pages hold whole words.
    for (size_t done = 0; done < n;) {
        const uint64_t at = (word_offset + done) * 2;
        const size_t in_page = static_cast<size_t>(at % kPageBytes);
        const size_t count = std::min((kPageBytes - in_page) / 2, n - done);
        const auto words = out.subspan(done, count);
        const auto it = pages_.find(at / kPageBytes);
        if (it == pages_.end()) {
            std::fill(words.begin(), words.end(), uint16_t{0});
        } else {
            const uint8_t* bytes = it->second->data() + in_page;
            for (size_t i = 0; i < count; ++i) words[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        }
        done += count;
    }
    return n;
}

}  // namespace kavrel::emu
