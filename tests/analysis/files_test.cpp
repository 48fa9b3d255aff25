// Capture files: round trips of every format, the SigMF fields, writes that
// leave nothing half-written, and bad files that fail with a message.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kavrel/analysis.h"
#include "support/temp_file.h"

namespace {

namespace fs = std::filesystem;
using kavrel::test::TempDir;

// Lets unique_ptr release a capture through the library that allocated it. unique_ptr skips the
// call for a null pointer.
struct CaptureFree {
    void operator()(kavrel_capture* c) const { kavrel_capture_free(c); }
};
using Capture = std::unique_ptr<kavrel_capture, CaptureFree>;

// A failed read is recorded with EXPECT, which does not stop the test, and a null Capture may come
// back. Callers therefore assert the result before they use it.
Capture read(const std::string& path, kavrel_file_format format = KAVREL_FORMAT_AUTO) {
    kavrel_capture* c = nullptr;
    const int32_t status = kavrel_capture_read(path.c_str(), format, &c);
    EXPECT_EQ(status, KAVREL_ANALYSIS_OK) << path << ": " << kavrel_analysis_last_error();
    return Capture(c);
}

// The struct is uninitialised when declared, so the default call has to come before the
// assignments. The tests below repeat these values as literals; change them together.
kavrel_capture_meta board_meta() {
    kavrel_capture_meta m;
    kavrel_capture_meta_default(&m);
    m.rate_hz = 245.76e6;
    m.bits = 14;
    m.code = KAVREL_CODE_TWOS;
    m.firmware_version = 0x2A;
    m.firmware_type = 3;
    std::strcpy(m.serial, "RE10RARa");
    return m;
}

// Distinct values in every channel and sample, negative ones included.
template <class T>
std::vector<T> planar_values(int32_t channels, int64_t samples, int64_t scale) {
    // Multiplication and remainder run left to right: i=0 gives -32000 and i=1 gives 7919 - 32000
    // = -24081. Both 7919 and 65521 are prime, so values repeat only after 65521 elements. The
    // 64-bit index keeps the product from overflowing, and a scale of 1000 takes values well
    // outside 16 bits.
    std::vector<T> v(static_cast<size_t>(channels * samples));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<T>((static_cast<int64_t>(i) * 7919 % 65521 - 32000) * scale);
    return v;
}

// One case of the round trip: the file format, the sample type handed to the writer, and the
// block's size.
struct RoundTrip {
    kavrel_file_format format;
    kavrel_sample_type type;
    int32_t channels;
    int64_t samples;
};

class FileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Writes one planar block, counts the files this made, then reads each sample file back and
// compares every sample with the source.
TEST_P(FileRoundTrip, SamplesComeBackUnchanged) {
    const RoundTrip c = GetParam();
    // Every entry of this directory is counted below, so the test must put nothing else in it.
    const TempDir dir;
    const std::string base = (dir.path() / "capture").string();
    const bool wide = c.type == KAVREL_SAMPLE_I32;
    // Both vectors are built in every case and live to the end of the test, so `data` can point
    // into either one.
    const auto narrow_values = planar_values<int16_t>(c.channels, c.samples, 1);
    const auto wide_values = planar_values<int32_t>(c.channels, c.samples, 1000);
    const void* data = wide ? static_cast<const void*>(wide_values.data()) : narrow_values.data();
    // The order is data, type, samples, channels, layout: the sample count comes before the
    // channel count.
    const kavrel_samples in{data, c.type, c.samples, c.channels, KAVREL_LAYOUT_PLANAR};
    const kavrel_capture_meta meta = board_meta();
    ASSERT_EQ(kavrel_capture_write(base.c_str(), c.format, &in, &meta), KAVREL_ANALYSIS_OK)
        << kavrel_analysis_last_error();

    const int32_t files = kavrel_capture_file_count(c.format, c.channels);
    // Counting all entries and comparing for equality catches an extra file as well as a missing
    // one.
    size_t found = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        (void)entry;
        ++found;
    }
    EXPECT_EQ(found, static_cast<size_t>(files)) << "no temporary file is left";

    // Raw files hold one channel each; the others hold them all.
    const int32_t per_file = c.format == KAVREL_FORMAT_RAW_I16 || c.format == KAVREL_FORMAT_RAW_I32 ? 1 : c.channels;
    // A raw capture of 2 channels takes two passes, one file each. The other formats take one
    // pass, also when they hold a single channel.
    for (int32_t f = 0; f < (per_file == 1 ? c.channels : 1); ++f) {
        char name[512];
        ASSERT_EQ(kavrel_capture_file_name(base.c_str(), c.format, f, name, sizeof name), KAVREL_ANALYSIS_OK);
        // 32-bit raw is the one format named to the reader. The others, 16-bit raw included, have
        // to be recognised by AUTO.
        const Capture back = read(name, c.format == KAVREL_FORMAT_RAW_I32 ? KAVREL_FORMAT_RAW_I32 : KAVREL_FORMAT_AUTO);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->samples.channels, per_file);
        // Asserted and not just expected, because the loops below index the returned data by this
        // count.
        ASSERT_EQ(back->samples.samples, c.samples);
        for (int32_t ch = 0; ch < per_file; ++ch)
            for (int64_t i = 0; i < c.samples; ++i) {
                // `at` indexes the source block and `got` the file's block. For the second raw
                // file of 999 samples, sample 5 is at 999 + 5 = 1004 in the source and at 5 in the
                // file. When one file holds all channels the two are equal.
                const size_t at = static_cast<size_t>((per_file == 1 ? f : ch) * c.samples + i);
                const size_t got = static_cast<size_t>(ch * c.samples + i);
                const int64_t want = wide ? wide_values[at] : narrow_values[at];
                // The type that comes back is not asserted; either integer type will do. With a
                // third type `have` stays 0, and the first sample already fails, as its source
                // value is -32000 or -32000000.
                int64_t have = 0;
                if (back->samples.type == KAVREL_SAMPLE_I16) have = static_cast<const int16_t*>(back->samples.data)[got];
                if (back->samples.type == KAVREL_SAMPLE_I32) have = static_cast<const int32_t*>(back->samples.data)[got];
                ASSERT_EQ(have, want) << "channel " << ch << " sample " << i;
            }
        // Metadata is compared for SigMF only. The hw text is made from the serial, and the
        // datatype follows the sample type written.
        if (c.format == KAVREL_FORMAT_SIGMF) {
            EXPECT_EQ(back->meta.rate_hz, meta.rate_hz);
            EXPECT_EQ(back->meta.bits, 14);
            EXPECT_EQ(back->meta.code, KAVREL_CODE_TWOS);
            EXPECT_EQ(back->meta.firmware_version, 0x2A);
            EXPECT_EQ(back->meta.firmware_type, 3);
            EXPECT_STREQ(back->meta.serial, "RE10RARa");
            EXPECT_STREQ(back->meta.hw, "KAVREL72 RE10RARa");
            EXPECT_STREQ(back->meta.datatype, wide ? "ri32_le" : "ri16_le");
        }
    }
}

// Except in the 1 by 1 case, sample and channel counts differ, so a reader or writer that swaps
// the two fails. Each raw format is paired with its own sample type.
INSTANTIATE_TEST_SUITE_P(
    Formats, FileRoundTrip,
    ::testing::Values(RoundTrip{KAVREL_FORMAT_SIGMF, KAVREL_SAMPLE_I16, 1, 1001},
                      RoundTrip{KAVREL_FORMAT_SIGMF, KAVREL_SAMPLE_I16, 3, 200003},
                      RoundTrip{KAVREL_FORMAT_SIGMF, KAVREL_SAMPLE_I32, 2, 7},
                      RoundTrip{KAVREL_FORMAT_NPY, KAVREL_SAMPLE_I16, 1, 1},
                      RoundTrip{KAVREL_FORMAT_NPY, KAVREL_SAMPLE_I32, 3, 1001},
                      RoundTrip{KAVREL_FORMAT_RAW_I16, KAVREL_SAMPLE_I16, 2, 999},
                      RoundTrip{KAVREL_FORMAT_RAW_I32, KAVREL_SAMPLE_I32, 1, 33},
                      RoundTrip{KAVREL_FORMAT_CSV, KAVREL_SAMPLE_I16, 3, 101},
                      RoundTrip{KAVREL_FORMAT_CSV, KAVREL_SAMPLE_I32, 1, 5}));

// Checks the pair of files without the library's reader, so an error that writer and reader share
// cannot hide.
TEST(SigmfFile, CarriesTheRequiredFields) {
    const TempDir dir;
    const std::string base = (dir.path() / "c.sigmf-meta").string();  // the suffix names the same pair
    const std::vector<int16_t> x{1, 2, 3, 4, 5, 6};
    // Three samples of two channels: channel 0 is 1, 3, 5 and channel 1 is 2, 4, 6.
    const kavrel_samples in{x.data(), KAVREL_SAMPLE_I16, 3, 2, KAVREL_LAYOUT_INTERLEAVED};
    const kavrel_capture_meta meta = board_meta();
    ASSERT_EQ(kavrel_capture_write(base.c_str(), KAVREL_FORMAT_SIGMF, &in, &meta), KAVREL_ANALYSIS_OK);
    std::ifstream text(dir.path() / "c.sigmf-meta");
    const auto j = nlohmann::json::parse(text);
    const auto& g = j["global"];
    EXPECT_EQ(g["core:datatype"], "ri16_le");
    // The comparison is exact, so the writer must put out enough digits to restore the same
    // double.
    EXPECT_EQ(g["core:sample_rate"], 245.76e6);
    EXPECT_EQ(g["core:version"], "1.2.0");
    EXPECT_EQ(g["core:num_channels"], 2);
    EXPECT_EQ(g["core:hw"], "KAVREL72 RE10RARa");
    EXPECT_EQ(g["core:recorder"], std::string("kavrel ") + kavrel_analysis_version());
    // Has to hold before element 0 is taken on the next line; the size check on the captures does
    // the same job below.
    ASSERT_TRUE(g["core:extensions"].is_array());
    EXPECT_EQ(g["core:extensions"][0]["name"], "kavrel");
    EXPECT_EQ(g["kavrel:serial"], "RE10RARa");
    EXPECT_EQ(g["kavrel:bits"], 14);
    EXPECT_EQ(g["kavrel:code"], "twos");
    EXPECT_EQ(g["kavrel:firmware_version"], 0x2A);
    EXPECT_EQ(g["kavrel:firmware_type"], 3);
    ASSERT_EQ(j["captures"].size(), 1u);
    EXPECT_EQ(j["captures"][0]["core:sample_start"], 0);
    const std::string datetime = j["captures"][0]["core:datetime"];
    // Ten characters of date, the T, eight of time and the Z make 20, which leaves no room for
    // fractions of a second.
    EXPECT_EQ(datetime.size(), 20u) << datetime;  // 2026-12-21T14:00:00Z
    EXPECT_EQ(datetime.back(), 'Z');
    EXPECT_TRUE(j["annotations"].is_array());
    // Interleaved as given, sample by sample.
    const auto data = kavrel::test::read_file((dir.path() / "c.sigmf-data").string());
    // Each value is two bytes, low byte first. A planar file would start 1, 0, 3, 0, 5, 0 instead.
    EXPECT_EQ(data, (std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}));
}

// Three writes are refused for different reasons, and the directory is checked once after all of
// them.
TEST(CaptureWrite, FailedWriteLeavesNoFile) {
    const TempDir dir;
    const std::vector<int16_t> x(64, 5);
    const kavrel_samples in{x.data(), KAVREL_SAMPLE_I16, 64, 1, KAVREL_LAYOUT_PLANAR};
    // The parent folder "no" does not exist, and the writer is expected to fail and not to create
    // it.
    const std::string missing_folder = (dir.path() / "no" / "such").string();
    EXPECT_EQ(kavrel_capture_write(missing_folder.c_str(), KAVREL_FORMAT_NPY, &in, nullptr),
              KAVREL_ANALYSIS_FILE_ERROR);
    EXPECT_NE(std::string(kavrel_analysis_last_error()).find("cannot create"), std::string::npos);
    // A SigMF file needs its rate; doubles go to CSV only.
    const std::string base = (dir.path() / "x").string();
    // Null metadata gives no rate, which SigMF refuses. The same null is passed to the .npy
    // writes, where the expected errors have other causes.
    EXPECT_EQ(kavrel_capture_write(base.c_str(), KAVREL_FORMAT_SIGMF, &in, nullptr), KAVREL_ANALYSIS_BAD_ARGUMENT);
    const std::vector<double> d(64, 1.5);
    const kavrel_samples doubles{d.data(), KAVREL_SAMPLE_F64, 64, 1, KAVREL_LAYOUT_PLANAR};
    EXPECT_EQ(kavrel_capture_write(base.c_str(), KAVREL_FORMAT_NPY, &doubles, nullptr), KAVREL_ANALYSIS_BAD_ARGUMENT);
    // Covers all three attempts, since their paths lie under this directory. It also shows that
    // the folder "no" was not made.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Builds a version 1.0 .npy file by hand: magic, version, header length as two bytes with the low
// one first, header, data. The high length byte is fixed at 0, so a header must stay under 256
// bytes. No padding is added, and nothing checks that header and data agree, which the tests use
// to make broken files.
std::vector<uint8_t> npy(const std::string& header, const std::vector<uint8_t>& data) {
    const uint8_t prefix[] = {0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0, static_cast<uint8_t>(header.size()), 0};
    std::vector<uint8_t> out(sizeof prefix + header.size() + data.size());
    std::memcpy(out.data(), prefix, sizeof prefix);
    std::memcpy(out.data() + sizeof prefix, header.data(), header.size());
    // An empty vector may return a null pointer, and memcpy does not allow one even for zero
    // bytes.
    if (!data.empty()) std::memcpy(out.data() + sizeof prefix + header.size(), data.data(), data.size());
    return out;
}

// Copies the machine's own byte order, which matches the '<f8' headers on a little-endian host.
std::vector<uint8_t> doubles(std::initializer_list<double> values) {
    std::vector<uint8_t> out(values.size() * 8);
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

// `files` are written to an empty directory, then `open` is read from it. The read must return
// `status` and leave a message that contains `message_part`.
struct BadFile {
    const char* what;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    const char* open;
    int32_t status;
    const char* message_part;
};

TEST(CaptureRead, BadFilesFailWithAMessage) {
    // Promises 3 samples of 2 channels at 2 bytes, so 12 bytes of data in frames of 4. The cases
    // below supply 8 bytes, which is two whole frames but too few, and 5 bytes, which is not a
    // whole number of frames.
    const std::string good_meta = R"({"global": {"core:datatype": "ri16_le", "core:version": "1.2.0",
        "core:num_channels": 2, "kavrel:samples": 3}, "captures": [], "annotations": []})";
    const std::string f8 = "{'descr': '<f8', 'fortran_order': False, 'shape': (3,), }\n";
    const BadFile cases[] = {
        {"missing file", {}, "gone.npy", KAVREL_ANALYSIS_FILE_ERROR, "cannot open"},
        {"not npy", {{"a.npy", bytes("hello world")}}, "a.npy", KAVREL_ANALYSIS_BAD_FILE, "magic"},
        {"broken npy header", {{"a.npy", npy("{'descr': '<i2', 'shape': (3,", {})}}, "a.npy", KAVREL_ANALYSIS_BAD_FILE,
         "broken .npy header"},
        {"npy header without shape", {{"a.npy", npy("{'descr': '<i2', 'fortran_order': False}", {})}}, "a.npy",
         KAVREL_ANALYSIS_BAD_FILE, "no 'shape'"},
        {"truncated npy", {{"a.npy", npy("{'descr': '<i2', 'fortran_order': False, 'shape': (4,), }", {1, 0, 2})}},
         "a.npy", KAVREL_ANALYSIS_BAD_FILE, "truncated"},
        {"npy of strings", {{"a.npy", npy("{'descr': '<U4', 'fortran_order': False, 'shape': (1,), }", {})}}, "a.npy",
         KAVREL_ANALYSIS_BAD_FILE, "element type"},
        {"NaN in a float npy", {{"a.npy", npy(f8, doubles({1.0, std::nan(""), 2.0}))}}, "a.npy",
         KAVREL_ANALYSIS_BAD_FILE, "NaN at sample 1"},
        {"infinity in a float npy", {{"a.npy", npy(f8, doubles({1.0, 2.0, -INFINITY}))}}, "a.npy",
         KAVREL_ANALYSIS_BAD_FILE, "infinite value at sample 2"},
        {"meta not JSON", {{"s.sigmf-meta", bytes("{global: ")}, {"s.sigmf-data", {}}}, "s.sigmf-meta",
         KAVREL_ANALYSIS_BAD_FILE, "not JSON"},
        {"unknown datatype",
         {{"s.sigmf-meta", bytes(R"({"global": {"core:datatype": "ri12_le"}})")}, {"s.sigmf-data", {}}},
         "s.sigmf-data", KAVREL_ANALYSIS_BAD_FILE, "unknown core:datatype \"ri12_le\""},
        {"complex datatype",
         {{"s.sigmf-meta", bytes(R"({"global": {"core:datatype": "cf32_le"}})")}, {"s.sigmf-data", {}}}, "s",
         KAVREL_ANALYSIS_BAD_FILE, "complex"},
        {"data shorter than the metadata says",
         {{"s.sigmf-meta", bytes(good_meta)}, {"s.sigmf-data", {1, 0, 2, 0, 3, 0, 4, 0}}}, "s.sigmf-meta",
         KAVREL_ANALYSIS_BAD_FILE, "says 3 samples"},
        {"data not whole frames", {{"s.sigmf-meta", bytes(good_meta)}, {"s.sigmf-data", {1, 0, 2, 0, 3}}},
         "s.sigmf-meta", KAVREL_ANALYSIS_BAD_FILE, "truncated data"},
        {"meta without its data", {{"s.sigmf-meta", bytes(good_meta)}}, "s.sigmf-meta", KAVREL_ANALYSIS_FILE_ERROR,
         "s.sigmf-data"},
        {"odd raw", {{"r.bin", {1, 2, 3}}}, "r.bin", KAVREL_ANALYSIS_BAD_FILE, "truncated"},
        {"CSV without header", {{"c.csv", bytes("1,2\n3,4\n")}}, "c.csv", KAVREL_ANALYSIS_BAD_FILE, "header"},
        {"CSV ragged row", {{"c.csv", bytes("ch0,ch1\n1,2\n3\n")}}, "c.csv", KAVREL_ANALYSIS_BAD_FILE, ":3:"},
        {"CSV word", {{"c.csv", bytes("ch0\n1\nten\n")}}, "c.csv", KAVREL_ANALYSIS_BAD_FILE, "not a number"},
        {"no known suffix", {{"x.dat", {1, 2}}}, "x.dat", KAVREL_ANALYSIS_BAD_ARGUMENT, "cannot tell the format"},
    };
    // Each case gets its own directory. In a shared one, "meta without its data" would find the
    // s.sigmf-data of an earlier case and not fail as expected.
    for (const BadFile& c : cases) {
        const TempDir dir;
        for (const auto& [name, content] : c.files) dir.write(name, content);
        // Starts as null, so the check below shows that a failed read hands out no capture to
        // free.
        kavrel_capture* capture = nullptr;
        const std::string path = (dir.path() / c.open).string();
        EXPECT_EQ(kavrel_capture_read(path.c_str(), KAVREL_FORMAT_AUTO, &capture), c.status) << c.what;
        EXPECT_EQ(capture, nullptr) << c.what;
        // Many cases share one status, so the message is what shows that the read failed for the
        // intended reason.
        EXPECT_NE(std::string(kavrel_analysis_last_error()).find(c.message_part), std::string::npos)
            << c.what << ": " << kavrel_analysis_last_error();
    }
}

// Files written elsewhere: numpy's 1-D arrays, Fortran order, floats, big-endian SigMF.
TEST(CaptureRead, ForeignLayouts) {
    const TempDir dir;
    // Fortran order stores columns first: 1, 4, 2, 5, 3, 6 in shape (2, 3) is the rows 1, 2, 3 and
    // 4, 5, 6. The reader has to reorder them into a planar block.
    dir.write("f.npy", npy("{'descr': '<i2', 'fortran_order': True, 'shape': (2, 3), }", {1, 0, 4, 0, 2, 0, 5, 0, 3, 0, 6, 0}));
    const Capture f = read((dir.path() / "f.npy").string());
    ASSERT_TRUE(f);
    const auto* v = static_cast<const int16_t*>(f->samples.data);
    EXPECT_EQ(std::vector<int16_t>(v, v + 6), (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));

    // Both values are exact in binary, so the equality check below needs no tolerance.
    dir.write("d.npy", npy("{'descr': '<f8', 'fortran_order': False, 'shape': (2,), }", doubles({1.5, -2.25})));
    const Capture d = read((dir.path() / "d.npy").string());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->samples.type, KAVREL_SAMPLE_F64);
    EXPECT_EQ(static_cast<const double*>(d->samples.data)[1], -2.25);

    // Gives neither a channel count nor a bit width; the reader has to accept both as absent.
    dir.write("b.sigmf-meta", bytes(R"({"global": {"core:datatype": "ri16_be", "core:sample_rate": 1e6}})"));
    dir.write("b.sigmf-data", {0x01, 0x02, 0xFF, 0xFE});
    // Opened by the bare name, without either suffix of the pair.
    const Capture b = read((dir.path() / "b").string());
    ASSERT_TRUE(b);
    const auto* s = static_cast<const int16_t*>(b->samples.data);
    // Unswapped bytes would give 0x0201 here and -257 for the second sample.
    EXPECT_EQ(s[0], 0x0102);
    EXPECT_EQ(s[1], -2);
    EXPECT_EQ(b->meta.rate_hz, 1e6);
    EXPECT_EQ(b->meta.bits, 0);  // not given
}

}  // namespace
