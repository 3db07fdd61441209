// The system's files on Linux and the other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "files.h"

namespace quendar {

namespace {

std::string SystemError(int error) { return std::strerror(error); }

// One descriptor behind both interfaces. `owned` is false for the standard streams, which are then
// left open by Close and the destructor alike. error_ holds the latest failure and is not cleared
// by a later success.
class FdFile : public ScratchFile {
public:
    FdFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
    ~FdFile() override {
        if (owned_ && fd_ >= 0) ::close(fd_);
    }

    std::ptrdiff_t Read(char* into, std::size_t size) override {
        for (;;) {
            const ssize_t got = ::read(fd_, into, size);
            if (got >= 0) return got;
            // A signal that interrupts the call before any data came is no failure; the read is
            // tried again.
            if (errno != EINTR) return Failed(errno);
        }
    }
    bool Rewind() override {
        if (::lseek(fd_, 0, SEEK_SET) == 0) return true;
        Failed(errno);
        return false;
    }
    bool Write(std::string_view bytes) override {
        // The system may take only part of the bytes: of 10 it may write 4, and the next round
        // offers the other 6.
        while (!bytes.empty()) {
            const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                // A write of nothing sets no errno, so a full disk is reported in its place.
                Failed(put < 0 ? errno : ENOSPC);
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(put));
        }
        return true;
    }
    bool Truncate(std::uint64_t size) override {
        // The write position is not moved, so a later write past the cut would leave a gap of
        // zeros. LineFile writes nothing more after cutting.
        if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return true;
        Failed(errno);
        return false;
    }
    bool Close() override {
        if (fd_ < 0) return true;
        // Given up before closing, so that neither a second Close nor the destructor closes a
        // number the system may have handed out again.
        const int fd = std::exchange(fd_, -1);
        // Standard output stays open; its writes went straight out.
        if (!owned_ || ::close(fd) == 0) return true;
        Failed(errno);
        return false;
    }
    std::string Error() const override { return error_; }

private:
    // Returns -1 so that Read can pass it straight on; the other callers ignore it.
    int Failed(int error) {
        error_ = SystemError(error);
        return -1;
    }

    int fd_;
    bool owned_;
    std::string error_;
};

// Why a file of this kind is no input; empty for one that is.
std::string Unreadable(int fd) {
    // Only directories and devices are turned away; a named pipe passes.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return SystemError(errno);
    if (S_ISDIR(st.st_mode)) return SystemError(EISDIR);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device, not a file";
    return {};
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    // With an argc of 0 there is no program name to skip, and the range is empty rather than
    // starting past its end.
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void WriteError(std::string_view text) {
    FdFile(STDERR_FILENO, false).Write(text);
}

std::optional<std::string> Environment(std::string_view name) {
    // The view need not end in a NUL, so getenv gets a copy that does. A variable set to nothing
    // gives an empty string, not nullopt.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

bool InputIsTerminal() {
#ifdef __EMSCRIPTEN__
    return false;  // Node hands the program its input as it is, terminal or not
#else
    return ::isatty(STDIN_FILENO) == 1;
#endif
}

bool ConsoleOfItsOwn() { return false; }

std::unique_ptr<ByteSource> OpenToRead(std::string_view path, std::string& error) {
    if (path == "-") {
        // Standard input may be a terminal, for a script typed in. Where it
        // cannot be looked at, reading it says what is wrong.
        struct stat st {};
        if (::fstat(STDIN_FILENO, &st) == 0 && S_ISDIR(st.st_mode)) {
            error = SystemError(EISDIR);
            return nullptr;
        }
        return std::make_unique<FdFile>(STDIN_FILENO, false);
    }
    const std::string name(path);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError(errno);
        return nullptr;
    }
    // Owned before it is checked, so a refusal below closes the descriptor too.
    auto file = std::make_unique<FdFile>(fd, true);
    if (error = Unreadable(fd); !error.empty()) return nullptr;
    return file;
}

std::unique_ptr<ByteSink> CreateNew(std::string_view path, std::string& error, bool& exists) {
    const std::string name(path);
    // O_EXCL refuses a symbolic link too, wherever it points.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // errno counts only if open failed, and it is read before another call can change it.
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) {
        error = SystemError(errno);
        return nullptr;
    }
    return std::make_unique<FdFile>(fd, true);
}

void RemoveFile(std::string_view path) { ::unlink(std::string(path).c_str()); }

std::unique_ptr<ByteSink> StandardOutput() {
    return std::make_unique<FdFile>(STDOUT_FILENO, false);
}

std::unique_ptr<ScratchFile> OpenScratch(std::string& error) {
    std::FILE* file = std::tmpfile();
    if (!file) {
        error = SystemError(errno);
        return nullptr;
    }
    // fclose closes the stream's own descriptor, so a second one is taken first.
    const int fd = ::dup(::fileno(file));
    std::fclose(file);  // the copy's descriptor keeps the unnamed file
    if (fd < 0) {
        error = SystemError(errno);
        return nullptr;
    }
    return std::make_unique<FdFile>(fd, true);
}

}  // namespace quendar
