// Pattern text read in large batches as a pipeline: while the lines of one
// batch are taken, several threads parse the next and read the one after
// it (a regular file in parts at once, anything else in sequence). The same
// lines and values as one PatternTextReader over the whole file: batches
// and their pieces are cut only where a line read starts (after a line
// feed, or a whole number of reads after the last one), so each piece reads
// as a file of its own. The file is read from where it stands; afterwards
// its position is unspecified.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "brdctl/dac/pattern_text.h"
#include "brdctl/dac/work_crew.h"

namespace kavrel::brdctl {

class PatternTextBatches {
public:
    struct Sizes {
        size_t batch_bytes = size_t{4} << 20;
        // Batches are parsed and read in parts of about this size, taken
        // by the threads in turn, so that a slow thread holds up little.
        size_t piece_bytes = size_t{256} << 10;
        unsigned threads = 0;  // 0: what the CPU runs at once but two, at most kMaxThreads
    };
    static constexpr unsigned kMaxThreads = 16;
    static constexpr size_t kMaxParts = 32;  // pieces or slices of a batch

    // `values_per_line` at most kMaxValuesPerLine; batches are at least two
    // line reads long.
    PatternTextBatches(std::FILE* file, std::string_view delimiters, uint32_t values_per_line, Sizes sizes);
    PatternTextBatches(std::FILE* file, std::string_view delimiters, uint32_t values_per_line)
        : PatternTextBatches(file, delimiters, values_per_line, Sizes{}) {}
    ~PatternTextBatches();  // stops the work ahead
    PatternTextBatches(const PatternTextBatches&) = delete;
    PatternTextBatches& operator=(const PatternTextBatches&) = delete;

    // As PatternTextReader::read.
    size_t read(int32_t* out, size_t max_lines);
    bool failed() const { return failed_; }

private:
    struct Piece {
        std::unique_ptr<PatternTextReader> reader;
        std::vector<int32_t> values;  // the lines parsed ahead
        size_t bytes = 0;
        size_t lines = 0;
        size_t taken = 0;
        bool done = false;  // the reader has nothing more
    };
    // Part of a batch's text as it is read from the file.
    struct Slice {
        size_t begin = 0;
        size_t end = 0;
        size_t got = 0;
        bool failed = false;
    };
    struct Batch {
        std::unique_ptr<char[]> text;  // the last batch's carry, then what the file holds after it
        size_t size = 0;                // up to the cut
        Slice slices[kMaxParts];
        size_t slice_count = 0;
        std::vector<Piece> pieces;
        size_t piece_count = 0;
        bool last = false;  // the file ends with it
        bool failed = false;
    };
    // One being taken, one being parsed, one being read.
    static constexpr size_t kBatches = 3;

    // Reading a batch: the carry and the slices to be read after it; one
    // slice (the crew reads a regular file's slices at once); where the
    // text ends and is cut, and the next carry.
    void begin_text(Batch& b);
    void read_slice(Slice& s, char* text, size_t carried) const;
    void end_text(Batch& b);
    // Parses the batch in `slot` while the text of the one after is read.
    void parse_and_read_on(size_t slot);
    void split(Batch& b);
    void parse_ahead(Piece& piece) const;
    // Moves on to the next batch; false at the end of the file.
    bool next_batch();
    void start_producer();
    void produce();
    void wait_for(size_t next);
    Batch& current() { return batches_[(begun_ - 1) % kBatches]; }
    void run_parts(size_t count, const std::function<void(size_t)>& work);
    size_t take(Piece& piece, int32_t* out, size_t max_lines);

    std::FILE* file_;
    int descriptor_ = -1;  // a regular file's, read in parts at once
    int64_t offset_ = 0;   // where the next batch's text starts in it
    int64_t file_size_ = 0;
    std::string delimiters_;
    uint32_t values_per_line_;
    Sizes sizes_;
    std::vector<char> carry_;  // the text after the last batch's cut
    Batch batches_[kBatches];
    size_t begun_ = 0;  // batches the lines are or were taken of
    size_t piece_ = 0;
    bool failed_ = false;
    std::unique_ptr<WorkCrew> crew_;
    // The producer parses and reads ahead while batches are taken.
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t prepared_ = 0;  // batches parsed
    size_t released_ = 0;  // batches taken and handed back
    bool stop_ = false;
    std::exception_ptr error_;
    std::thread producer_;  // last, so that it is joined first
};

}  // namespace kavrel::brdctl
