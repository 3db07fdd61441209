// The game's window in the browser: the page's area, a canvas, over the
// core's session.
//
// Browsers have no nested event loop, yet a message box must keep the game
// going and return only when dismissed. So the page runs one C++ loop, as a
// desktop does: each turn handles one queued input or runs the session when
// it is due, paints what changed, and then suspends (Asyncify) until the
// next thing is due or an input arrives. The browser's callbacks only queue
// input and wake the loop; they never run the game. ShowMessage opens a box
// in the page and runs the same loop nested until that box is dismissed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"
#include "scene.h"
#include "session.h"

namespace quendar::web {

struct Input {
    // Steer: a finger's slide, a pointer move at x `a` in the steering row.
    // Open: the recording the page's controls hold, `a` bytes long.
    enum Kind { Key, Press, Move, Steer, Dismiss, Rescale, Set, Open } kind;
    int a = 0, b = 0;
    Command set{};
    std::string name{};
};

class Page final : private Platform {
public:
    Page();
    [[noreturn]] void Run();

    void Queue(Input input);
    int OpenBoxes() const { return session_->game().OpenBoxes(); }
    bool Showing() const { return session_->Playing(); }
    // Test hooks: the boxes open, the scale, or a value `set` can write.
    std::optional<int> Get(std::string_view name) const;
    // A hidden page stands still: its clock stops, and once shown the game
    // goes on with what was left of its timers' periods.
    void SetHidden(bool hidden);
    // The recording so far, ending with a check of the state now.
    std::string RecordingClose() const { return session_->RecordingClose(); }

private:
    // Platform
    void ShowMessage(std::string_view text) override;
    void CloseNewestBox() override;
    void HideCursor() override;
    std::int64_t Now() override { return hiddenSince_.value_or(Clock()) - hiddenFor_; }
    std::uint32_t ClockSeed() override;
    void SetTitle(std::string_view title) override;
    void Tell(std::string_view message) override;

    static std::int64_t Clock();
    void Begin(Recording recording);
    void Turn();
    void Handle(Input& in);
    // recording.cpp: checks the recording the page's controls hold, then
    // shows it instead of the game; or says why not, the game untouched.
    void OpenRecording(const Input& in);
    // painting.cpp
    void Rescale();
    void PaintChanges();
    void Paint(const Scene& scene, Rect area);

    std::optional<std::int64_t> hiddenSince_;
    std::int64_t hiddenFor_ = 0;
    std::unique_ptr<Session> session_;
    std::optional<Recording> next_;  // a recording to show once the boxes are gone
    std::string showing_;            // the name of the recording shown
    std::deque<Input> inputs_;
    int depth_ = 0;           // boxes open, whose loops are running
    bool dismissed_ = false;  // the box on top was dismissed
    Pictures pictures_;
    Scene painted_;
    bool fullPaint_ = true;
    std::vector<std::uint32_t> client_, device_;
    int scale_ = 1;
};

// The one page, for the browser's callbacks.
extern Page* page;

// recording.cpp: every game played in the page is recorded from its start,
// its lines kept on the JavaScript side for the page's Save.
Recording RecordingOfThePage();

}  // namespace quendar::web
