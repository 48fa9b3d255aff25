/*
 * Creates a uniquely named folder, fills it with files and deletes the whole tree together with
 * the TempDir, so a path from write is good only while that object lives.
 */
#include "support/temp_file.h"

#include <stdlib.h>

#include <cstdio>
#include <stdexcept>

#include "common/file_handle.h"

namespace kavrel::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavrel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string full = (path_ / name).string();
    FileHandle out(full.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + full);
    // An empty vector skips fwrite and leaves a zero-length file. The close is checked as well,
    // since buffered bytes may fail to reach the disk only then.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    if (!written || !out.close()) throw std::runtime_error("cannot write " + full);
    return full;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    const FileHandle in(path.c_str(), "rb");
    if (!in) return bytes;  // as a missing file read through a stream: nothing
    uint8_t block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, in.get())) > 0;) bytes.insert(bytes.end(), block, block + n);
    return bytes;
}

std::vector<uint8_t> patterned_bytes(size_t n) {
    std::vector<uint8_t> out(n);
    // The product alone repeats every 256 bytes; the shifted term makes byte 0 equal 0 but byte
    // 65536 equal 1.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 31 + (i >> 16));
    return out;
}

}  // namespace kavrel::test
