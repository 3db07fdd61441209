// Bytes in and out, the same on every system: recordings, scripts, the
// replay's output. Two small interfaces; the system's own files behind them
// are written once for POSIX (files_posix.cpp) and once for Windows
// (files_win32.cpp), and the page gives its own. What is built over them
// (reading lines, writing whole lines, reading a file twice) is written once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendar {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes into `into`: how many, 0 at the end of the
    // input, -1 when it cannot be read (Error() says why).
    virtual std::ptrdiff_t Read(char* into, std::size_t size) = 0;
    // Back to the first byte, for a second reading; false where the input
    // cannot go back (a pipe, a terminal).
    virtual bool Rewind() { return false; }
    virtual std::string Error() const = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all of `bytes`; false when it could not (Error() says why),
    // with perhaps some of them written.
    virtual bool Write(std::string_view bytes) = 0;
    // Cuts the file back to its first `size` bytes; false where it cannot.
    virtual bool Truncate(std::uint64_t size) = 0;
    // Everything written goes out, and the file is closed; false if any of
    // it was lost.
    virtual bool Close() = 0;
    virtual std::string Error() const = 0;
};

// The program's arguments after its name, as UTF-8 on every system.
std::vector<std::string> Arguments(int argc, char** argv);
// Writes a line or a few to standard error as they are, at once.
void WriteError(std::string_view text);
// An environment variable's value, as UTF-8.
std::optional<std::string> Environment(std::string_view name);
// Whether standard input is a terminal someone types at; and whether that
// terminal is a console of the program's own, opened for it alone (a
// console program started from the desktop, on Windows).
bool InputIsTerminal();
bool ConsoleOfItsOwn();

#ifdef _WIN32
// Windows' own text, UTF-16, from UTF-8 and back.
std::wstring Widened(std::string_view text);
std::string Narrowed(std::wstring_view text);
#endif

// A file of the system's, by a UTF-8 path; "-" is standard input. A
// directory or a device is refused, with why in `error`.
std::unique_ptr<ByteSource> OpenToRead(std::string_view path, std::string& error);
// A new file to write, never one that exists (`exists` then says so).
std::unique_ptr<ByteSink> CreateNew(std::string_view path, std::string& error, bool& exists);
void RemoveFile(std::string_view path);
// Standard output, as bytes on every system.
std::unique_ptr<ByteSink> StandardOutput();
// A file of our own that is gone once closed, to keep a copy of an input
// that cannot be read twice.
class ScratchFile : public ByteSource, public ByteSink {
public:
    std::string Error() const override = 0;
};
std::unique_ptr<ScratchFile> OpenScratch(std::string& error);

// `in`, readable twice over: from the start again after Rewind. Where `in`
// itself cannot go back, what is read the first time is kept in a scratch
// file meanwhile. Memory stays one buffer, whatever the size.
class TwiceReadable final : public ByteSource {
public:
    explicit TwiceReadable(std::unique_ptr<ByteSource> in);
    std::ptrdiff_t Read(char* into, std::size_t size) override;
    bool Rewind() override;
    std::string Error() const override;

private:
    std::unique_ptr<ByteSource> in_;
    std::unique_ptr<ScratchFile> copy_;  // what was read, where `in_` cannot rewind
    bool second_ = false;
    std::string error_;
};

// Output held in a buffer of its own and handed on whole blocks at a time;
// the first failure is kept and nothing more is written.
class BufferedSink final : public ByteSink {
public:
    explicit BufferedSink(std::unique_ptr<ByteSink> out);
    bool Write(std::string_view bytes) override;
    bool Truncate(std::uint64_t) override { return false; }
    bool Close() override;
    std::string Error() const override { return out_->Error(); }
    bool Flush();

private:
    std::unique_ptr<ByteSink> out_;
    std::string buffer_;
    bool failed_ = false;
};

// A recording's file, written a whole line or more at a time, so that the
// file always ends with a whole line: a write that fails part-way is cut
// back to the lines before it, and nothing more is written.
class LineFile {
public:
    explicit LineFile(std::unique_ptr<ByteSink> file) : file_(std::move(file)) {}
    // `lines` ends with a newline. False once a write has failed.
    bool Append(std::string_view lines);
    bool Close();
    // The whole lines the file holds.
    long Lines() const { return lines_; }
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

private:
    std::unique_ptr<ByteSink> file_;
    std::uint64_t bytes_ = 0;
    long lines_ = 0;
    bool closed_ = false;
    std::string error_;
};

}  // namespace quendar
