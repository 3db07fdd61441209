// One running game: the `Game`, the timer loop's body, and whether the game
// is played, played and written down, or a recording shown instead. That is
// decided here, at one point, and no front-end knows: each gives a
// `Platform`, passes the player's input in, sleeps until NextDue, then calls
// RunDue, and paints what changed. The replay engine is the same over a
// virtual clock (replay.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "command_line.h"
#include "files.h"
#include "game.h"
#include "platform.h"
#include "record.h"
#include "texts.h"

namespace quendar {

// What a session does besides playing: write the game down to a new file,
// or show a recording instead.
struct Recording {
    enum class Kind { None, Write, Show };
    Kind kind = Kind::None;
    std::unique_ptr<ByteSink> out;   // Write: a new file
    std::unique_ptr<ByteSource> in;  // Show: checked whole already
    std::string file;                // as the command line named it
};

// Opens what the command line asks a window for: the new file to record to,
// or the recording to show, checked whole through the replay's engine. A
// file that cannot be used gives `status` (not 0) and `message`.
struct Opened {
    Recording recording;
    int status = 0;
    std::string message;
};
Opened Open(const CommandLine& line);

class Session final : private Observer {
public:
    explicit Session(Platform& platform, TimerClock::Late late = TimerClock::Late::Skip);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() override;

    // The window is there: the game begins (FormCreate). A recording being
    // written takes every line as the game takes it, whole lines going out
    // at least every Recorder::kFlushMs and at every box; a recording being
    // shown brings every tick and input, and the player's input stays out.
    void Start(Recording recording = {});

    // The player's input, as the platform delivers it; none reaches the game
    // while a recording is shown. Each says whether it reached the game.
    bool KeyDown(Key key);
    bool PointerDown(std::int32_t x, std::int32_t y);
    bool PointerMove(std::int32_t x, std::int32_t y);
    // A command the game takes (Game::Apply), from a tool or a test that
    // sets up a scene; a recording writes it down too, so that it replays.
    bool Apply(const Command& command);

    // The timer loop's body: runs, in order, all that is due by the
    // platform's Now(), the game's timers or the recording's commands. A box
    // one opens runs the loop again from within.
    void RunDue();
    // When the next thing falls due, on the platform's clock; nothing while
    // a box the recording closed has still to return, or once a recording
    // has ended.
    std::optional<std::int64_t> NextDue() const;

    // Ends the game, as closing the window does: the recording gets its
    // closing check and is written out and closed. `signal`, if any, ended
    // it. Returns the exit status: a recording that could not be written
    // whole, then one shown that stopped, then the signal.
    int Close(int signal = 0);

    bool Playing() const { return player_ != nullptr; }
    const Game& game() const { return game_; }
    // For tests that set up a scene by hand.
    Game& game() { return game_; }
    const std::string& Title() const { return title_; }
    // What Close would add to the recording now, leaving it to go on.
    std::string RecordingClose() const;

private:
    // Observer
    void Took(const Command& command) override;
    void Ended(std::string_view text) override;
    void BoxOpened() override;
    void BoxClosed() override;

    void RecordTo(std::unique_ptr<ByteSink> file);
    void PlayFrom(std::unique_ptr<ByteSource> file);
    void PlayOne();
    void NoteTheEnd();
    void SetTitle(std::string title);
    bool Write(std::string_view lines);

    Platform& platform_;
    Game game_;
    std::int64_t start_ = 0;  // the platform's clock when the game began
    std::string file_;        // the recording's name, as given
    // Recording.
    std::unique_ptr<LineFile> out_;
    std::unique_ptr<Recorder> recorder_;
    // Playing back.
    std::unique_ptr<ByteSource> in_;
    std::unique_ptr<Player> player_;
    int closing_ = 0;  // boxes the recording closed whose loops have yet to return
    bool ended_ = false;
    Exit played_ = Exit::Ok;
    bool closed_ = false;
    std::string title_;
};

}  // namespace quendar
