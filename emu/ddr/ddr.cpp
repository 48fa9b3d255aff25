#include "emu/ddr/ddr.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kavrel::emu {

Ddr::Ddr() : source_(make_source("ramp")) {}

bool Ddr::set_source(std::string_view description) {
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
        const size_t skip = static_cast<size_t>(at & 1);
        const size_t n = std::min(kBlockWords, (out.size() - done + skip + 1) / 2);
        source_->fill(at / 2, {words, n});
        const size_t bytes = std::min(2 * n - skip, out.size() - done);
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
    write_position_ += data.size();
}

size_t Ddr::read_words(uint64_t word_offset, std::span<uint16_t> out) const {
    size_t n = 0;
    for (; n < out.size(); ++n) {
        const uint64_t at = (word_offset + n) * 2;
        if (at + 1 >= kBytes) break;
        auto it = pages_.find(at / kPageBytes);
        if (it == pages_.end()) {
            out[n] = 0;
            continue;
        }
        const size_t in_page = static_cast<size_t>(at % kPageBytes);
        out[n] = static_cast<uint16_t>((*it->second)[in_page] | ((*it->second)[in_page + 1] << 8));
    }
    return n;
}

}  // namespace kavrel::emu
