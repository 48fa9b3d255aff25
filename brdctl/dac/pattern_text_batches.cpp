#include "brdctl/dac/pattern_text_batches.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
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

unsigned thread_count(unsigned wanted) {
    if (wanted == 0) wanted = std::thread::hardware_concurrency();
    return std::clamp(wanted, 1u, PatternTextBatches::kMaxThreads);
}

// What a piece's values start at: enough for lines of two characters a
// value, with room for pieces a little larger later, so that the next
// batch's pieces seldom need more; more is made as needed.
size_t first_values(size_t piece_bytes, uint32_t values_per_line) {
    return piece_bytes / 8 * values_per_line * 5 / 4;
}

// work(0) to work(count - 1), taken in turn by up to `threads` threads,
// this one among them (alone where no other can be had).
template <class Work>
void run_at_once(size_t count, unsigned threads, Work work) {
    std::atomic<size_t> next{0};
    const auto take_turns = [&] {
        for (size_t j; (j = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(j);
    };
    std::vector<std::thread> workers;
    workers.reserve(threads);
    for (size_t t = 1; t < std::min<size_t>(threads, count); ++t) {
        try {
            workers.emplace_back(take_turns);
        } catch (const std::system_error&) {
            break;
        }
    }
    take_turns();
    for (std::thread& w : workers) w.join();
}

// The descriptor of a regular file, which can be read at any offset, and
// where its FILE stands; -1 for anything else.
int regular_descriptor(std::FILE* file, int64_t& offset) {
    const int fd = fileno(file);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    offset = ftello(file);
    return offset < 0 ? -1 : fd;
}

}  // namespace

PatternTextBatches::PatternTextBatches(std::FILE* file, std::string_view delimiters, uint32_t values_per_line,
                                       Sizes sizes)
    : file_(file), delimiters_(delimiters), values_per_line_(values_per_line), sizes_(sizes) {
    sizes_.threads = thread_count(sizes.threads);
    sizes_.batch_bytes = std::max(sizes.batch_bytes, 2 * kPatternLineRead);
    sizes_.piece_bytes = std::max(sizes.piece_bytes, size_t{1});
    descriptor_ = regular_descriptor(file, offset_);
}

PatternTextBatches::~PatternTextBatches() {
    if (ahead_.valid()) ahead_.wait();
}

void PatternTextBatches::begin_text(Batch& b) {
    b.text.resize(sizes_.batch_bytes);  // allocated once, then kept
    const size_t carried = carry_.size();
    if (carried) std::memcpy(b.text.data(), carry_.data(), carried);
    b.last = b.failed = false;
    b.piece_count = 0;
    const size_t room = b.text.size() - carried;
    b.slice_count = descriptor_ >= 0 ? std::clamp<size_t>(room / sizes_.piece_bytes, 1, kMaxParts) : 1;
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
    const std::string_view text(b.text.data(), size);
    b.size = b.last ? size : last_read_start(text);
    offset_ += static_cast<int64_t>(size - carried);
    carry_.assign(text.begin() + static_cast<std::ptrdiff_t>(b.size), text.end());
}

void PatternTextBatches::parse_and_read_on(int k) {
    Batch& b = batches_[k];
    Batch* const following = b.last ? nullptr : &batches_[(k + 1) % kBatches];
    if (!b.failed) split(b);
    for (size_t i = 0; i < b.piece_count; ++i) {
        Piece& p = b.pieces[i];
        if (p.values.size() < p.bytes / 8 * values_per_line_) p.values.resize(first_values(p.bytes, values_per_line_));
    }
    if (following) begin_text(*following);
    const size_t slices = following ? following->slice_count : 0;
    const size_t carried = carry_.size();
    run_at_once(b.piece_count + slices, sizes_.threads, [&](size_t j) {
        if (j < b.piece_count)
            parse_ahead(b.pieces[j]);
        else
            read_slice(following->slices[j - b.piece_count], following->text.data(), carried);
    });
    if (following) end_text(*following);
}

// Pieces of about equal size, each ending after a line feed (the last at
// the end of the text).
void PatternTextBatches::split(Batch& b) {
    const std::string_view text(b.text.data(), b.size);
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

// On a thread of its own: what cannot be made room for is left to the
// reader when the piece is taken.
void PatternTextBatches::parse_ahead(Piece& p) const {
    const size_t a = values_per_line_;
    if (a == 0) return;  // lines without values are counted when taken
    for (;;) {
        size_t room = p.values.size() / a - p.lines;
        if (room == 0) {
            try {
                p.values.resize(2 * p.values.size() + kGrowthLines * a);
            } catch (const std::bad_alloc&) {
                return;
            }
            room = p.values.size() / a - p.lines;
        }
        const size_t n = p.reader->read(p.values.data() + p.lines * a, room);
        p.lines += n;
        if (n < room) break;
    }
    p.done = true;
}

bool PatternTextBatches::next_batch() {
    if (current_ >= 0 && batches_[current_].last) return false;
    const int next = (current_ + 1) % kBatches;
    if (current_ < 0) {
        Batch& first = batches_[next];
        begin_text(first);
        run_at_once(first.slice_count, sizes_.threads,
                    [&](size_t j) { read_slice(first.slices[j], first.text.data(), 0); });
        end_text(first);
    }
    if (ahead_.valid())
        ahead_.get();  // what the work ahead threw, if anything, is thrown here
    else
        parse_and_read_on(next);
    current_ = next;
    piece_ = 0;
    const Batch& b = batches_[current_];
    if (b.failed) {
        failed_ = true;
        return false;
    }
    if (!b.last) start_ahead((current_ + 1) % kBatches);
    return true;
}

void PatternTextBatches::start_ahead(int k) {
    try {
        ahead_ = std::async(std::launch::async, [this, k] { parse_and_read_on(k); });
    } catch (const std::system_error&) {
        // No thread to be had: the batch is parsed when it is wanted.
    }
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
        if (current_ < 0 || piece_ == batches_[current_].piece_count) {
            if (!next_batch()) break;
            continue;
        }
        Piece& p = batches_[current_].pieces[piece_];
        lines += take(p, out + lines * values_per_line_, max_lines - lines);
        if (p.done && p.taken == p.lines) ++piece_;
    }
    return failed_ ? 0 : lines;
}

}  // namespace kavrel::brdctl
