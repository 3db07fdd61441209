// The system's files on Windows: wide-character paths from UTF-8, and bytes
// as they are, with no text mode anywhere.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "files.h"

namespace quendar {

std::wstring Widened(std::string_view text) {
    if (text.empty()) return {};
    // Called twice: without a buffer it only tells the length needed, then it fills one of that
    // size. The text's length is passed, so no terminating NUL is needed or counted. An empty text
    // is dealt with above because the call treats a length of 0 as an error.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Narrowed(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                        nullptr, nullptr);
    return narrow;
}

namespace {

// The system's own words for an error code, on one line.
std::string SystemError(DWORD code) {
    // The system allocates the text and stores its address here, hence the cast below and the
    // LocalFree. It stays null where there are no words for the code, and the number is shown
    // instead.
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text ? Narrowed(text) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == ' ' || message.back() == '.')) message.pop_back();
    return message;
}

// The Windows counterpart of the POSIX descriptor class: one handle behind both interfaces, closed
// here only if owned. INVALID_HANDLE_VALUE marks it as closed.
class HandleFile : public ScratchFile {
public:
    HandleFile(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
    ~HandleFile() override {
        if (owned_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }

    std::ptrdiff_t Read(char* into, std::size_t size) override {
        DWORD got = 0;
        // The call takes a 32-bit count. Without the limit a size of 4 GiB would turn into 0, and
        // a read of 0 bytes would look like the end of the input.
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (ReadFile(handle_, into, want, &got, nullptr)) return got;
        // The writer of a pipe has closed it: the end of the input.
        if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
        return Failed();
    }
    bool Rewind() override {
        // A pipe or a console is turned down without setting an error: TwiceReadable then keeps a
        // copy instead.
        if (GetFileType(handle_) != FILE_TYPE_DISK) return false;
        LARGE_INTEGER zero{};
        if (SetFilePointerEx(handle_, zero, nullptr, FILE_BEGIN)) return true;
        Failed();
        return false;
    }
    bool Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            DWORD put = 0;
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            // Taking no bytes counts as a failure too, or the loop would never end.
            if (!WriteFile(handle_, bytes.data(), want, &put, nullptr) || put == 0) {
                Failed();
                return false;
            }
            bytes.remove_prefix(put);
        }
        return true;
    }
    bool Truncate(std::uint64_t size) override {
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(size);
        // SetEndOfFile cuts at the current position, so the position must be moved first.
        if (SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle_)) return true;
        Failed();
        return false;
    }
    bool Close() override {
        if (handle_ == INVALID_HANDLE_VALUE) return true;
        // Given up first, so a second Close returns true and the destructor leaves the handle
        // alone.
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        if (!owned_) return true;
        // Flushing brings out write errors that the system had held back, while they can still be
        // reported.
        if (FlushFileBuffers(handle) && CloseHandle(handle)) return true;
        // The error is noted before the CloseHandle below can replace it.
        Failed();
        CloseHandle(handle);
        return false;
    }
    std::string Error() const override { return error_; }

private:
    int Failed() {
        error_ = SystemError(GetLastError());
        return -1;
    }

    HANDLE handle_;
    bool owned_;
    std::string error_;
};

}  // namespace

// argv is left aside because its text is in the process's code page, which may lack characters of
// a file's name; the UTF-16 command line has them all. Index 0 is the program's name, and a failed
// split gives no arguments.
std::vector<std::string> Arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(Narrowed(wide[i]));
    // The array and its strings are one block, freed at once.
    LocalFree(wide);
    return args;
}

void WriteError(std::string_view text) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    // A program without a console may have no standard error; the text is then dropped.
    if (handle && handle != INVALID_HANDLE_VALUE) HandleFile(handle, false).Write(text);
}

std::optional<std::string> Environment(std::string_view name) {
    const wchar_t* value = _wgetenv(Widened(name).c_str());
    if (!value) return std::nullopt;
    return Narrowed(value);
}

// A console, not any character device (NUL is one too).
bool InputIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool ConsoleOfItsOwn() {
    // The call returns how many processes share the console, even if they do not fit in the array.
    // 1 means this program alone; started from a shell, the shell counts as well.
    DWORD processes[2];
    return InputIsTerminal() && GetConsoleProcessList(processes, 2) == 1;
}

std::unique_ptr<ByteSource> OpenToRead(std::string_view path, std::string& error) {
    if (path == "-") {
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        if (!in || in == INVALID_HANDLE_VALUE) {
            error = "there is no standard input";
            return nullptr;
        }
        return std::make_unique<HandleFile>(in, false);
    }
    const std::wstring name = Widened(path);
    // Opening a folder would fail with a less telling message, so it is looked for first. The
    // value for a failed query has every bit set, the folder bit too, and must be ruled out; a
    // missing file then gets its error from CreateFileW.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = "it is a folder";
        return nullptr;
    }
    // Sharing for writing lets a recording be opened while the handle from CreateNew still writes
    // it; that one shares reading in turn.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemError(GetLastError());
        return nullptr;
    }
    auto opened = std::make_unique<HandleFile>(file, true);
    if (GetFileType(file) != FILE_TYPE_DISK) {
        error = "a device, not a file";
        return nullptr;
    }
    return opened;
}

std::unique_ptr<ByteSink> CreateNew(std::string_view path, std::string& error, bool& exists) {
    const HANDLE file = CreateFileW(Widened(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Fetched at once, before another call can replace it.
    const DWORD code = GetLastError();
    exists = file == INVALID_HANDLE_VALUE && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS);
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemError(code);
        return nullptr;
    }
    return std::make_unique<HandleFile>(file, true);
}

void RemoveFile(std::string_view path) { DeleteFileW(Widened(path).c_str()); }

std::unique_ptr<ByteSink> StandardOutput() {
    return std::make_unique<HandleFile>(GetStdHandle(STD_OUTPUT_HANDLE), false);
}

std::unique_ptr<ScratchFile> OpenScratch(std::string& error) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    // With 0 as its number, GetTempFileNameW also creates the file, empty. That is why it is
    // opened with CREATE_ALWAYS below, and deleted by hand if that fails.
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"qnd", 0, name)) {
        error = SystemError(GetLastError());
        return nullptr;
    }
    // The system deletes the file when its handle closes, even if the program ends abruptly.
    // Sharing is 0, so nothing else can open it meanwhile.
    const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Read before DeleteFileW, which could replace the code.
        error = SystemError(GetLastError());
        DeleteFileW(name);
        return nullptr;
    }
    return std::make_unique<HandleFile>(file, true);
}

}  // namespace quendar
