#include "boxes.h"

#include <algorithm>

#include "dpi.h"
#include "game_window.h"
#include "layout.h"

namespace quendar::win {

namespace {

constexpr wchar_t kBoxClass[] = L"QuendarBox";
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kBoxExStyle = WS_EX_DLGMODALFRAME;
// Long words (a recording's state line) break too, as in an edit control.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;

}  // namespace

Box::~Box() {
    if (hwnd) DestroyWindow(hwnd);
    if (font) DeleteObject(font);
}

bool RegisterBoxClass(HINSTANCE instance) {
    WNDCLASSEXW box{};
    box.cbSize = sizeof box;
    box.lpfnWndProc = BoxProc;
    box.hInstance = instance;
    box.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    box.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    box.lpszClassName = kBoxClass;
    return RegisterClassExW(&box) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool Box::Open(HINSTANCE instance, HWND owner, HWND neighbour, std::string_view message, UINT dpi) {
    const NONCLIENTMETRICSW metrics = MetricsFor(dpi);
    font = CreateFontIndirectW(&metrics.lfMessageFont);
    text = Widen(message);
    const std::wstring caption = Widen(kWindowLayout.ApplicationTitle);
    const auto px = [dpi](int at96) { return MulDiv(at96, static_cast<int>(dpi), 96); };
    const int margin = px(12), buttonWidth = px(75), buttonHeight = px(23);
    const RECT area = WorkAreaNear(neighbour);
    // Within the work area, frame and margins included.
    const RECT frameOnly = FrameOf({0, 0, 0, 0}, kBoxStyle, kBoxExStyle, dpi);
    const int widest = std::max<int>(buttonWidth, (area.right - area.left) -
                                                      (frameOnly.right - frameOnly.left) - 2 * margin);

    // Measured: the text, wrapped where it must, and room for a window
    // manager to show the caption in a bold title font beside its buttons.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    textRect = {0, 0, std::min(widest, px(480)), 0};
    DrawTextW(dc, text.c_str(), -1, &textRect, DT_CALCRECT | kTextFormat);
    // A word too long for the work area, or a text too tall for it (the help
    // at a high density on a small screen): as wide as the work area allows.
    const int tallest =
        (area.bottom - area.top) - (frameOnly.bottom - frameOnly.top) - 3 * margin - buttonHeight;
    if (textRect.right > widest || textRect.bottom > tallest) {
        textRect = {0, 0, widest, 0};
        DrawTextW(dc, text.c_str(), -1, &textRect, DT_CALCRECT | kTextFormat);
    }
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    LOGFONTW titleFont = metrics.lfCaptionFont;
    titleFont.lfWeight = FW_BOLD;
    titleFont.lfHeight += MulDiv(titleFont.lfHeight < 0 ? -2 : 2, dpi, 96);  // 2 pixels larger
    HFONT title = CreateFontIndirectW(&titleFont);
    SelectObject(dc, title);
    SIZE captionSize{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &captionSize);
    SelectObject(dc, old);
    DeleteObject(title);
    ReleaseDC(nullptr, dc);

    // Window managers draw captions in fonts of their own, often larger, beside
    // up to four buttons about as wide as the title bar is high.
    const int captionRoom = static_cast<int>(
        captionSize.cx * 5 / 4 + 4 * (metrics.iCaptionHeight + px(10)) + 2 * tm.tmHeight);
    const int width = std::min<int>(
        std::max<int>({textRect.right + 2 * margin, buttonWidth + 2 * margin, captionRoom}),
        widest + 2 * margin);
    const int height = static_cast<int>(margin + textRect.bottom + margin + buttonHeight + margin);
    OffsetRect(&textRect, margin, margin);
    textRect.right = width - margin;
    const RECT frame = FrameOf({0, 0, width, height}, kBoxStyle, kBoxExStyle, dpi);
    const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    const POINT at = CentredIn(area, size);

    hwnd = CreateWindowExW(kBoxExStyle, kBoxClass, caption.c_str(), kBoxStyle, at.x, at.y, size.cx,
                           size.cy, owner, nullptr, instance, this);
    if (!hwnd) return false;
    ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                         (width - buttonWidth) / 2, height - margin - buttonHeight, buttonWidth,
                         buttonHeight, hwnd, reinterpret_cast<HMENU>(IDOK), instance, nullptr);
    SendMessageW(ok, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The words in a static control, as in the system's own boxes, so that a
    // screen reader reads them out; it wraps them as measured above.
    const HWND words = CreateWindowExW(
        0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
        textRect.left, textRect.top, textRect.right - textRect.left, textRect.bottom - textRect.top,
        hwnd, nullptr, instance, nullptr);
    SendMessageW(words, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return true;
}

LRESULT CALLBACK BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* box = reinterpret_cast<Box*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!box) return DefWindowProcW(hwnd, message, wParam, lParam);
    // While a recording is shown, its boxes close when it says so.
    const bool shown = box->game && box->game->session_.Playing();
    switch (message) {
        case WM_COMMAND:
            if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && !shown) box->done = true;
            return 0;
        case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
        case WM_CLOSE:
            if (!shown) box->done = true;
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE && box->ok) SetFocus(box->ok);
            return 0;
        case WM_SETCURSOR:
            // The box's controls ask here first.
            if (box->game && box->game->cursorHidden_ && LOWORD(lParam) == HTCLIENT) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void ShowAlone(std::string_view message) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    Box box;
    if (!RegisterBoxClass(instance) || !box.Open(instance, nullptr, nullptr, message, SystemDpi())) {
        MessageBoxW(nullptr, Widen(message).c_str(), Widen(kWindowLayout.ApplicationTitle).c_str(),
                    MB_OK);
        return;
    }
    ShowWindow(box.hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(box.hwnd);
    SetFocus(box.ok);
    MSG msg;
    while (!box.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(box.hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// A box centred on the screen, captioned with the application's title, with
// the text and an OK button; it returns once dismissed. Its own loop keeps
// the game's timer running, and a box opened meanwhile goes over it. Only
// the newest takes input; the game window takes none from the player while
// any is open (the game sees to that) yet can always be closed.
void GameWindow::ShowMessage(std::string_view text) {
    // The scene as it froze, painted before the box opens.
    Invalidate();
    UpdateWindow(hwnd_);

    Box box;
    box.game = this;
    // Each box is owned by the one before, so it stays above it.
    HWND owner = boxes_.empty() ? hwnd_ : boxes_.back()->hwnd;
    if (!box.Open(instance_, owner, hwnd_, text, dpi_)) return;  // no box to show: the ending goes on

    if (!boxes_.empty()) EnableWindow(boxes_.back()->hwnd, FALSE);
    boxes_.push_back(&box);
    ShowWindow(box.hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(box.hwnd);
    SetFocus(box.ok);
    // The game goes on beneath the box.
    Settle();

    MSG msg;
    while (!box.done) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsDialogMessageW(box.hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    boxes_.pop_back();
    // The keyboard goes back to the box beneath, or to the game, before this
    // one goes.
    HWND next = boxes_.empty() ? hwnd_ : boxes_.back()->hwnd;
    EnableWindow(next, TRUE);
    SetActiveWindow(next);
}

void GameWindow::CloseNewestBox() {
    if (boxes_.empty()) return;
    boxes_.back()->done = true;
    // Its loop may be waiting for a message: nothing else is due until it
    // has returned.
    PostMessageW(boxes_.back()->hwnd, WM_NULL, 0, 0);
}

// The game window was activated (by the window manager, say) under a box:
// the newest box takes the keyboard back.
void GameWindow::ActivateNewestBox() {
    if (!boxes_.empty() && GetActiveWindow() == hwnd_) SetActiveWindow(boxes_.back()->hwnd);
}

}  // namespace quendar::win
