/*
 * Builds the wording of titles, version text and error lines, and escapes outside text before it
 * goes into them. File names pass through Printable, which decodes one UTF-8 sequence at a time
 * and copies, escapes or splits it into bytes; Quoted wraps that result for the messages. The
 * builders share no mutable state and return new strings. The error messages carry no program name
 * or newline, so the caller adds both, while VersionText ends its own last line.
 */
#include "texts.h"

#include "layout.h"

namespace quendar {

const std::string_view kVersion = QUENDAR_VERSION;

// Repeats in words the values of Exit and kSignalStatusBase, so a change to either has to be made
// here too.
const std::string_view kExitStatusHelp =
    "0 played, or the recording shown or replayed to its end; "
    "1 no display, or the display went away; "
    "2 a bad argument, or a file or script that cannot be used; "
    "3 a recording that plays otherwise here (a check failed); "
    "4 a recording or the output that could not be written whole; "
    "128+N ended by signal N.";

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// The length of the UTF-8 sequence at `text[i]` and its code point; 0 when
// the bytes there are not one (a stray, overlong or surrogate sequence).
std::size_t Utf8At(std::string_view text, std::size_t i, char32_t& point) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) length = 2, point = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0) length = 3, point = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0) length = 4, point = lead & 0x07, min = 0x10000;
    else return 0;
    // Comes before the loop so that a sequence cut off by the end of the text is never read past
    // it.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 << 6 | 0x29 =
        // 0xE9.
        point = point << 6 | (byte(k) & 0x3F);
    }
    // `min` catches overlong forms: C0 AF decodes to 0x2F, below 0x80, and is refused.
    if (point < min || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
    return length;
}

// Characters that show nothing, or change how the text around them shows:
// C1 controls, the byte-order mark, zero-width and direction marks and
// overrides, separators of lines and paragraphs.
bool Invisible(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

}  // namespace

// A byte that does not decode is escaped alone and decoding resumes at the very next one, so a
// damaged sequence cannot swallow valid text after it.
std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t point = 0;
        const std::size_t length = Utf8At(text, i, point);
        if (length == 0) {
            AppendHexByte(out, static_cast<unsigned char>(text[i++]));
            continue;
        }
        if (point == '\\') {
            out += "\\\\";
        } else if (point == '\n') {
            out += "\\n";
        } else if (point == '\t') {
            out += "\\t";
        } else if (point == '\r') {
            out += "\\r";
        } else if (point < 0x20 || point == 0x7F) {
            // These code points are all single bytes, so the cast loses nothing.
            AppendHexByte(out, static_cast<unsigned char>(point));
        } else if (Invisible(point)) {
            out += "\\u{";
            std::string digits;
            // Takes the lowest hex digit first and puts each in front: 0x200B yields b, 0b, 00b,
            // 200b. Zero would give no digits, but Invisible starts at 0x80.
            for (char32_t p = point; p; p >>= 4) digits.insert(digits.begin(), kHex[p & 15]);
            out += digits + "}";
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string Quoted(std::string_view text) {
    return "'" + Printable(text) + "'";
}

std::string VersionText(std::string_view program) {
    return std::string(program) + ' ' + std::string(kVersion) +
           "\n"
           "Copyright (c) 2026 the Quendar developers\n"
           "Released under the MIT licence.\n";
}

// The folders are cut off before escaping, since the backslashes Printable adds would themselves
// count as separators.
std::string PlayingTitle(std::string_view file) {
    // The file's own name, without the folders it is in.
    if (const std::size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    if (file == "-") file = "standard input";
    return std::string(kWindowLayout.Caption) + " - playing back " + Printable(file);
}

std::string EndedTitle() {
    return std::string(kWindowLayout.Caption) + " - the recording has ended";
}

std::string StoppedTitle(long line) {
    return std::string(kWindowLayout.Caption) + " - the recording stopped at line " +
           std::to_string(line);
}

namespace says {

namespace {
// A file as a message names it.
std::string Named(std::string_view file) { return file == "-" ? "standard input" : Quoted(file); }
}  // namespace

// Only the file name is escaped here; `what` goes in as given.
std::string AtLine(std::string_view file, long line, std::string_view what) {
    return Named(file) + " line " + std::to_string(line) + ": " + std::string(what);
}

std::string CannotRead(std::string_view file, std::string_view why) {
    return "cannot read " + Named(file) + ": " + std::string(why);
}

// Uses Quoted rather than Named, so "-" appears as a quoted name, not as standard input.
std::string CannotCreate(std::string_view file, std::string_view why) {
    return "cannot create the recording " + Quoted(file) + ": " + std::string(why);
}

std::string Exists(std::string_view file) {
    return Quoted(file) + " exists already; give --record a new file's name";
}

std::string CannotWrite(std::string_view file, std::string_view why, long linesKept) {
    return "cannot write the recording " + Quoted(file) + ": " + std::string(why) +
           "; it keeps its first " + std::to_string(linesKept) +
           (linesKept == 1 ? " line" : " lines") + ", which replay";
}

std::string CannotWriteOutput(std::string_view why) {
    return "cannot write the output: " + std::string(why);
}

// `display` is a whole phrase, as DisplayName returns, such as one beginning "the X display", so
// it gets no quotes here.
std::string CannotOpenDisplay(std::string_view display) {
    return "cannot open " + std::string(display) +
           "; run it on a desktop, or without one under a virtual display: xvfb-run -a quendar";
}

std::string LostDisplay(std::string_view display) {
    return "lost " + std::string(display) + "; the game ends here";
}

}  // namespace says

}  // namespace quendar
