// The converter's output file, written under a temporary name in the
// output folder and renamed to its own name only when it is complete, so a
// failed conversion leaves neither a partial file nor a damaged earlier one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kavrel::brdctl {

class PatternOutput {
public:
    // `path` is the final name; the temporary file is created beside it.
    explicit PatternOutput(std::string path);
    ~PatternOutput();  // removes the temporary file unless committed
    PatternOutput(const PatternOutput&) = delete;
    PatternOutput& operator=(const PatternOutput&) = delete;

    bool is_open() const { return file_ != nullptr; }
    void put(uint8_t byte) {
        if (used_ == buffer_.size()) flush();
        buffer_[used_++] = byte;
    }
    // Room for n bytes (at most 1 MiB) after what is buffered; the caller
    // fills all of them.
    uint8_t* append(size_t n) {
        if (buffer_.size() - used_ < n) flush();
        uint8_t* at = buffer_.data() + used_;
        used_ += n;
        return at;
    }
    // False once a write failed.
    bool good() const { return good_; }
    // Writes what is buffered, closes and renames; false when any of it failed.
    bool commit();

private:
    void flush();

    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    size_t used_ = 0;
    bool good_ = true;
};

}  // namespace kavrel::brdctl
