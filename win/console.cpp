#include "console.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "boxes.h"

namespace quendar::win {

namespace {

bool Leads(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// A console of the parent's, once looked for.
bool ParentConsole(bool error) {
    static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS);
    if (!attached) return false;
    std::FILE* stream = error ? stderr : stdout;
    return std::freopen("CONOUT$", "w", stream) != nullptr;
}

}  // namespace

bool HasConsole(bool error) {
    return Leads(GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE)) || ParentConsole(error);
}

void Say(bool error, std::string_view text) {
    if (!HasConsole(error)) {
        // A box wraps the text itself: one paragraph a line, not the
        // terminal's hard breaks.
        std::string_view shown = text;
        while (shown.ends_with('\n')) shown.remove_suffix(1);
        ShowAlone(shown);
        return;
    }
    std::FILE* stream = error ? stderr : stdout;
    // Bytes as they are, "\n" and all, as on every other system.
    _setmode(_fileno(stream), _O_BINARY);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace quendar::win
