// The game's message boxes, drawn in the page over the area and scaled with
// it. While a box is open the focus stays in its button: a press or a tap
// elsewhere does not take it, and focus moved elsewhere comes back.
#include <emscripten.h>

#include <string>

#include "game_window.h"
#include "layout.h"

EM_JS(void, js_open_box, (int depth, const char* caption, const char* text), {
    const box = document.createElement('div');
    box.className = 'box';
    box.id = 'quendar-box-' + depth;
    box.setAttribute('role', 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    box.style.zIndex = 10 + depth;
    const title = document.createElement('div');
    title.className = 'caption';
    title.id = box.id + '-caption';
    title.textContent = UTF8ToString(caption);
    const message = document.createElement('div');
    message.className = 'text';
    message.id = box.id + '-text';
    message.textContent = UTF8ToString(text);
    const ok = document.createElement('button');
    ok.id = 'quendar-ok-' + depth;
    ok.textContent = 'OK';
    ok.onclick = () => Module._quendar_box_ok(depth);
    box.setAttribute('aria-labelledby', title.id);
    box.setAttribute('aria-describedby', message.id);
    box.append(title, message, ok);
    document.getElementById('area').appendChild(box);
    ok.focus();
});

EM_JS(void, js_close_box, (int depth), {
    const box = document.getElementById('quendar-box-' + depth);
    if (box) box.remove();
    const below = document.getElementById('quendar-ok-' + (depth - 1));
    (below || document.getElementById('game')).focus();
});

// An ending's text for screen readers, which may not read a box that opens.
EM_JS(void, js_announce, (const char* text), {
    const line = document.createElement('p');
    line.textContent = UTF8ToString(text);
    document.getElementById('announce').replaceChildren(line);
});

EM_JS(void, js_keep_focus_in_boxes, (), {
    const top = () => {
        const boxes = document.querySelectorAll('#area .box');
        return boxes[boxes.length - 1];
    };
    const keep = e => {
        const box = top();
        if (!box) return;
        // A press on the box's caption or text, or anywhere else, leaves
        // the focus on the top box's button.
        if (e.target !== box.querySelector('button')) e.preventDefault();
        box.querySelector('button').focus();
    };
    // A tap comes as a press too, once the finger lifts.
    document.addEventListener('mousedown', keep, true);
    document.addEventListener('focusin', e => {
        const box = top();
        if (box && e.target !== box.querySelector('button')) box.querySelector('button').focus();
    });
});

namespace quendar::web {

void KeepFocusInBoxes() { js_keep_focus_in_boxes(); }

void Page::ShowMessage(std::string_view text) {
    // The scene as it froze, painted before the box opens.
    PaintChanges();
    ++depth_;
    js_open_box(depth_, std::string(kWindowLayout.ApplicationTitle).c_str(),
                std::string(text).c_str());
    js_announce(std::string(text).c_str());
    // A box opened over this one is dismissed before this one can be; the
    // game being left for a recording closes them all.
    while (!dismissed_ && !next_) Turn();
    dismissed_ = false;
    js_close_box(depth_);
    --depth_;
}

void Page::CloseNewestBox() { dismissed_ = true; }

}  // namespace quendar::web
