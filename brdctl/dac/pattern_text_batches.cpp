#include "brdctl/dac/pattern_text_batches.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace kavrel::brdctl {

namespace {

constexpr size_t kGrowthLines = 1024;

// Where the last line read that `text` holds whole ends: after its last
// line feed, or a whole number of reads after it. The text starts where a
// read starts.
size_t last_read_start(std::string_view text) {
    const size_t feed = text.rfind('\n');
    const size_t from = feed == std::string_view::npos ? 0 : feed + 1;
    return from + (text.size() - from) / kPatternLineRead * kPatternLineRead;
}

// By default, room is left for the threads that take the lines and write
// what is made of them.
unsigned thread_count(unsigned wanted) {
    const unsigned cpus = std::thread::hardware_concurrency();
    if (wanted == 0) wanted = cpus > 2 ? cpus - 2 : 1;
    return std::clamp(wanted, 1u, PatternTextBatches::kMaxThreads);
}

// The descriptor of a regular file, which can be read at any offset, where
// its FILE stands and its size; -1 for anything else.
int regular_descriptor(std::FILE* file, int64_t& offset, int64_t& size) {
    const int fd = fileno(file);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    offset = ftello(file);
    size = st.st_size;
    return offset < 0 ? -1 : fd;
}

}  // namespace

PatternTextBatches::PatternTextBatches(std::FILE* file, std::string_view delimiters, uint32_t values_per_line,
                                       Sizes sizes)
    : file_(file), delimiters_(delimiters), values_per_line_(values_per_line), sizes_(sizes) {
    sizes_.threads = thread_count(sizes.threads);
    sizes_.batch_bytes = std::max(sizes.batch_bytes, 2 * kPatternLineRead);
    sizes_.piece_bytes = std::max(sizes.piece_bytes, size_t{1});
    descriptor_ = regular_descriptor(file, offset_, file_size_);
}

PatternTextBatches::~PatternTextBatches() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (producer_.joinable()) producer_.join();
}

void PatternTextBatches::begin_text(Batch& b) {
    // Allocated once, then kept; first touched by the reads, on their threads.
    if (!b.text) b.text.reset(new char[sizes_.batch_bytes]);
    const size_t carried = carry_.size();
    if (carried) std::memcpy(b.text.get(), carry_.data(), carried);
    b.last = b.failed = false;
    b.piece_count = 0;
    const size_t room = sizes_.batch_bytes - carried;
    // As many slices as the size the file had at the start calls for; the
    // reads find where it really ends.
    const auto expected = static_cast<size_t>(std::clamp<int64_t>(file_size_ - offset_, 0, static_cast<int64_t>(room)));
    b.slice_count = descriptor_ >= 0 ? std::clamp<size_t>(expected / sizes_.piece_bytes, 1, kMaxParts) : 1;
    for (size_t j = 0; j < b.slice_count; ++j)
        b.slices[j] = {carried + room * j / b.slice_count, carried + room * (j + 1) / b.slice_count, 0, false};
}

void PatternTextBatches::read_slice(Slice& s, char* text, size_t carried) const {
    while (s.got < s.end - s.begin) {
        char* to = text + s.begin + s.got;
        const size_t want = s.end - s.begin - s.got;
        if (descriptor_ < 0) {
            const size_t got = std::fread(to, 1, want, file_);
            if (got == 0) {
                s.failed = std::ferror(file_) != 0;
                return;
            }
            s.got += got;
            continue;
        }
        const ssize_t got = ::pread(descriptor_, to, want, static_cast<off_t>(offset_ + (s.begin - carried + s.got)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            s.failed = got < 0;
            return;
        }
        s.got += static_cast<size_t>(got);
    }
}

// The text ends at the first slice the file could not fill.
void PatternTextBatches::end_text(Batch& b) {
    const size_t carried = carry_.size();
    size_t size = carried;
    for (size_t j = 0; j < b.slice_count; ++j) {
        const Slice& s = b.slices[j];
        size += s.got;
        if (s.failed) b.failed = true;
        if (s.got < s.end - s.begin) {
            b.last = true;
            break;
        }
    }
    const std::string_view text(b.text.get(), size);
    b.size = b.last ? size : last_read_start(text);
    offset_ += static_cast<int64_t>(size - carried);
    carry_.assign(text.begin() + static_cast<std::ptrdiff_t>(b.size), text.end());
}

void PatternTextBatches::parse_and_read_on(size_t slot) {
    Batch& b = batches_[slot];
    Batch* const following = b.last ? nullptr : &batches_[(slot + 1) % kBatches];
    if (!b.failed) split(b);
    if (following) begin_text(*following);
    const size_t slices = following ? following->slice_count : 0;
    const size_t carried = carry_.size();
    run_parts(b.piece_count + slices, [&](size_t j) {
        if (j < b.piece_count)
            parse_ahead(b.pieces[j]);
        else
            read_slice(following->slices[j - b.piece_count], following->text.get(), carried);
    });
    if (following) end_text(*following);
}

// Pieces of about equal size, each ending after a line feed (the last at
// the end of the text).
void PatternTextBatches::split(Batch& b) {
    const std::string_view text(b.text.get(), b.size);
    const size_t wanted = std::clamp<size_t>(text.size() / sizes_.piece_bytes, 1, kMaxParts);
    if (b.pieces.size() < wanted) b.pieces.resize(wanted);
    size_t begin = 0;
    for (size_t i = 1; i <= wanted; ++i) {
        size_t end = text.size();
        if (i < wanted) {
            const size_t feed = text.find('\n', std::max(begin, text.size() * i / wanted));
            if (feed != std::string_view::npos) end = feed + 1;
        }
        Piece& p = b.pieces[b.piece_count++];
        if (!p.reader) p.reader = std::make_unique<PatternTextReader>(std::string_view{}, delimiters_, values_per_line_);
        p.reader->restart(text.substr(begin, end - begin));
        p.bytes = end - begin;
        p.lines = p.taken = 0;
        p.done = false;
        begin = end;
        if (end == text.size()) break;
    }
}

// On a thread of its own, which also makes the values' room: what it
// cannot make room for is left to the reader when the piece is taken. The
// room starts at a line every 8 characters and a quarter more, so that the
// slightly larger pieces of later batches seldom need more.
void PatternTextBatches::parse_ahead(Piece& p) const {
    const size_t a = values_per_line_;
    if (a == 0) return;  // lines without values are counted when taken
    try {
        const size_t first = p.bytes / 8 * a;
        if (p.values.size() < first) p.values.resize(first * 5 / 4);
        for (;;) {
            if (p.values.size() / a == p.lines) p.values.resize(2 * p.values.size() + kGrowthLines * a);
            const size_t room = p.values.size() / a - p.lines;
            const size_t n = p.reader->read(p.values.data() + p.lines * a, room);
            p.lines += n;
            if (n < room) break;
        }
    } catch (const std::bad_alloc&) {
        return;
    }
    p.done = true;
}

bool PatternTextBatches::next_batch() {
    if (begun_ > 0 && current().last) return false;
    const size_t next = begun_;
    if (next == 0) {
        Batch& first = batches_[0];
        begin_text(first);
        run_parts(first.slice_count, [&](size_t j) { read_slice(first.slices[j], first.text.get(), 0); });
        end_text(first);
        // A file of one batch is parsed here; a longer one from now on by the producer.
        if (!first.last) start_producer();
    }
    if (producer_.joinable())
        wait_for(next);
    else
        parse_and_read_on(next % kBatches);
    begun_ = next + 1;
    piece_ = 0;
    if (current().failed) {
        failed_ = true;
        return false;
    }
    return true;
}

void PatternTextBatches::start_producer() {
    try {
        producer_ = std::thread([this] { produce(); });
    } catch (const std::system_error&) {
        // No thread to be had: each batch is parsed when it is wanted.
    }
}

// Batch k is parsed while batch k + 1 is read into the place of batch k - 2,
// which must have been taken.
void PatternTextBatches::produce() {
    try {
        for (size_t k = 0;; ++k) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || k < kBatches - 1 || released_ + kBatches - 1 > k; });
                if (stop_) return;
            }
            parse_and_read_on(k % kBatches);
            const bool last = batches_[k % kBatches].last;
            {
                const std::lock_guard lock(mutex_);
                prepared_ = k + 1;
            }
            changed_.notify_all();
            if (last) return;
        }
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            error_ = std::current_exception();
        }
        changed_.notify_all();
    }
}

// Hands the batches before `next` back and waits for `next`; what the
// producer threw, if anything, is thrown here.
void PatternTextBatches::wait_for(size_t next) {
    std::unique_lock lock(mutex_);
    released_ = next;
    changed_.notify_all();
    changed_.wait(lock, [&] { return prepared_ > next || error_; });
    if (prepared_ <= next) std::rethrow_exception(error_);
}

// Only text of more than one part starts the crew.
void PatternTextBatches::run_parts(size_t count, const std::function<void(size_t)>& work) {
    if (count > 1 && !crew_) crew_ = std::make_unique<WorkCrew>(sizes_.threads);
    if (crew_)
        crew_->run(count, work);
    else if (count == 1)
        work(0);
}

size_t PatternTextBatches::take(Piece& p, int32_t* out, size_t max_lines) {
    const uint32_t a = values_per_line_;
    if (p.taken < p.lines) {
        const size_t n = std::min(max_lines, p.lines - p.taken);
        std::memcpy(out, p.values.data() + p.taken * a, n * a * sizeof(int32_t));
        p.taken += n;
        return n;
    }
    const size_t n = p.reader->read(out, max_lines);
    p.done = n < max_lines;
    return n;
}

size_t PatternTextBatches::read(int32_t* out, size_t max_lines) {
    size_t lines = 0;
    while (lines < max_lines && !failed_) {
        if (begun_ == 0 || piece_ == current().piece_count) {
            if (!next_batch()) break;
            continue;
        }
        Piece& p = current().pieces[piece_];
        lines += take(p, out + lines * values_per_line_, max_lines - lines);
        if (p.done && p.taken == p.lines) ++piece_;
    }
    return failed_ ? 0 : lines;
}

}  // namespace kavrel::brdctl
