/*
 * Builds on the byte interfaces an input that can be read twice, a buffered output, and an output
 * cut back to whole lines. TwiceReadable settles at construction whether to rewind its input or
 * copy it while reading; a copy holds only what was read, so the first pass must reach the end
 * before Rewind. The two writers refuse more bytes after a failed write.
 */
#include "files.h"

#include <algorithm>

namespace quendar {

TwiceReadable::TwiceReadable(std::unique_ptr<ByteSource> in) : in_(std::move(in)) {
    // A file goes back to its start; a pipe or a terminal cannot.
    if (in_->Rewind()) return;
    std::string error;
    copy_ = OpenScratch(error);
    if (!copy_) error_ = "cannot keep a copy to read again: " + error;
}

std::ptrdiff_t TwiceReadable::Read(char* into, std::size_t size) {
    if (!copy_ && !error_.empty()) return -1;
    if (second_ && copy_) return copy_->Read(into, size);
    const std::ptrdiff_t got = in_->Read(into, size);
    if (got > 0 && copy_ && !copy_->Write(std::string_view(into, static_cast<std::size_t>(got)))) {
        error_ = "cannot keep a copy to read again: " + copy_->Error();
        return -1;
    }
    return got;
}

bool TwiceReadable::Rewind() {
    if (second_) return false;
    second_ = true;
    if (copy_) return copy_->Rewind();
    return in_->Rewind();
}

std::string TwiceReadable::Error() const {
    if (!error_.empty()) return error_;
    if (second_ && copy_) return copy_->Error();
    return in_->Error();
}

BufferedSink::BufferedSink(std::unique_ptr<ByteSink> out) : out_(std::move(out)) {}

bool BufferedSink::Write(std::string_view bytes) {
    if (failed_) return false;
    buffer_.append(bytes);
    // The buffer goes out once it holds 65536 bytes, so a false here may concern bytes accepted by
    // earlier calls.
    return buffer_.size() < (64u << 10) || Flush();
}

bool BufferedSink::Flush() {
    if (failed_) return false;
    failed_ = !out_->Write(buffer_);
    buffer_.clear();
    return !failed_;
}

bool BufferedSink::Close() {
    const bool flushed = Flush();
    // The sink is closed even when the flush failed; putting `flushed` first would skip that.
    return out_->Close() && flushed;
}

bool LineFile::Append(std::string_view lines) {
    if (Failed() || closed_) return false;
    if (file_->Write(lines)) {
        // Counted only after a full write, so bytes_ marks where a failed one is cut back to.
        bytes_ += lines.size();
        lines_ += static_cast<long>(std::count(lines.begin(), lines.end(), '\n'));
        return true;
    }
    error_ = file_->Error();
    // Part of the lines may have gone out: the file keeps the whole ones
    // before them.
    file_->Truncate(bytes_);
    return false;
}

bool LineFile::Close() {
    if (closed_) return !Failed();
    closed_ = true;
    if (!file_->Close() && !Failed()) error_ = file_->Error();
    return !Failed();
}

}  // namespace quendar
