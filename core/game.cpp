/*
 * Sits between the platform and the rules: input and timer ticks come in here, are reported to the
 * observer and then handed to the form's handlers. The form calls back through the service
 * overrides, which reach the platform, the random generator or the timer clock. The count of open
 * boxes ties the two directions together, since it shuts out input while a message is up but lets
 * ticks through. TimerClock keeps a due time for each timer; a caller asks it for the next one,
 * marks that as fired and runs the tick.
 */
#include "game.h"

#include <utility>

namespace quendar {

// The clock reads which timers the form has on, so the form must be constructed before it. The
// form's constructor only stores the service reference and calls nothing through it.
Game::Game(Platform& platform, TimerClock::Late late)
    : platform_(platform),
      form_(static_cast<Services&>(*this)),
      clock_(form_, platform.Now(), late) {}

void Game::Create() { form_.FormCreate(); }

bool Game::KeyDown(std::uint16_t code) {
    // A refused key gives false, while a key the rules ignore gives true without being reported.
    if (openBoxes_ > 0) return false;
    // Keys the rules do not read change nothing and are not worth a line.
    if (!IsGameKey(code)) return true;
    Took(command::Key{code});
    form_.FormKeyDown(code, 0);
    return true;
}

// The one place input is routed: nothing while a box is open, and a pointer
// only over the window's bare client area.
bool Game::PointerReaches(std::int32_t x, std::int32_t y) const {
    return openBoxes_ == 0 && ReachesForm(form_, x, y);
}

bool Game::PointerDown(std::int32_t x, std::int32_t y) {
    if (!PointerReaches(x, y)) return false;
    Took(command::MouseDown{x, y});
    form_.FormMouseDown(MouseButton::Left, 0, x, y);
    return true;
}

bool Game::PointerMove(std::int32_t x, std::int32_t y) {
    if (!PointerReaches(x, y)) return false;
    Took(command::MouseMove{x, y});
    form_.FormMouseMove(0, x, y);
    return true;
}

void Game::Tick(TimerId timer) {
    // Reported before the handler runs, so that a box opened by this tick follows it in the
    // observer's stream. Open boxes do not stop ticks, so endings can nest.
    Took(command::Tick{timer});
    form_.RunTimer(timer);
}

bool Game::Apply(const Command& command) {
    using namespace command;
    struct Applier {
        Game& game;
        TForm1& form;
        bool operator()(const Seed& c) const {
            game.rng_.Seed(c.value);
            return true;
        }
        bool operator()(const command::Random& c) const {
            // Appended at the back, so values from several commands are drawn in the order given.
            game.forced_.insert(game.forced_.end(), c.values.begin(), c.values.end());
            return true;
        }
        bool operator()(const command::Key& c) const {
            // The result is dropped: true here means the command was handled, even if an open box
            // kept the key out.
            game.KeyDown(c.code);
            return true;
        }
        bool operator()(const MouseDown& c) const {
            game.PointerDown(c.x, c.y);
            return true;
        }
        bool operator()(const MouseMove& c) const {
            game.PointerMove(c.x, c.y);
            return true;
        }
        bool operator()(const command::Tick& c) const {
            game.Tick(c.timer);
            return true;
        }
        bool operator()(const SetVariable& c) const {
            Variables& v = form.vars;
            switch (c.variable) {
                case Variable::Angle: v.Angle = c.value; break;
                case Variable::Step: v.Step = c.value; break;
                case Variable::OriginX: v.OriginX = static_cast<std::int32_t>(c.value); break;
                case Variable::OriginY: v.OriginY = static_cast<std::int32_t>(c.value); break;
                // Only the low eight bits are kept, so 256 becomes 0. A direction above 3 leaves
                // the skull still until a new one is drawn.
                case Variable::Direction: v.Direction = static_cast<std::uint8_t>(c.value); break;
            }
            return true;
        }
        bool operator()(const SetElement& c) const {
            Element& e = form.ElementOf(c.element);
            switch (c.field) {
                case Field::Left: e.Left = c.value; break;
                case Field::Top: e.Top = c.value; break;
                case Field::Width: e.Width = c.value; break;
                case Field::Height: e.Height = c.value; break;
                case Field::Visible: e.Visible = c.value == 1; break;
            }
            return true;
        }
        bool operator()(const SetTimer& c) const {
            // Goes through the setter so the clock hears of a real change; switching on a running
            // timer does not restart its period.
            form.TimerOf(c.timer).SetEnabled(c.enabled);
            return true;
        }
        // The clock's and the boxes' own, for the front-end.
        bool operator()(const command::Advance&) const { return false; }
        bool operator()(const Hold&) const { return false; }
        bool operator()(const HoldDismiss&) const { return false; }
        bool operator()(const Dismiss&) const { return false; }
        bool operator()(const At&) const { return false; }
        bool operator()(const Expect&) const { return false; }
    };
    return std::visit(Applier{*this, form_}, command);
}

std::vector<std::string> Game::TakeMessages() {
    std::vector<std::string> taken;
    taken.swap(messages_);
    return taken;
}

void Game::ShowMessage(std::string_view text) {
    if (keepMessages_) messages_.emplace_back(text);
    if (observer_) observer_->Ended(text);
    if (openBoxes_ >= kMaxOpenMessages) return;
    if (observer_) observer_->BoxOpened();
    // Counted down however the box ends, a replay's bad line thrown through
    // it included.
    struct Open {
        int& count;
        // Counted before the platform call, because input arriving during the modal loop must
        // already find the box open.
        explicit Open(int& c) : count(++c) {}
        ~Open() { --count; }
    } open(openBoxes_);
    platform_.ShowMessage(text);
    if (observer_) observer_->BoxClosed();
}

void Game::Randomize() {
    const std::uint32_t seed = platform_.ClockSeed();
    rng_.Seed(seed);
    Took(command::Seed{seed});
}

std::int32_t Game::Random(std::int32_t range) {
    // A forced value is returned as it stands, without applying the range, and leaves the
    // generator's sequence where it was.
    if (forced_.empty()) return rng_.Next(range);
    const std::int32_t value = forced_.front();
    forced_.pop_front();
    return value;
}

void Game::SetScreenCursor(int shape) {
    if (shape == kEmptyCursor) platform_.HideCursor();
}

void Game::TimerSwitched(TimerId timer, bool enabled) {
    clock_.Switched(timer, enabled, platform_.Now());
}

TimerClock::TimerClock(const TForm1& form, std::int64_t now, Late late) : late_(late) {
    for (const TimerId id : AllOf<TimerId>())
        if (form.TimerOf(id).Enabled()) Switched(id, true, now);
}

void TimerClock::Switched(TimerId timer, bool enabled, std::int64_t now) {
    on_[IndexOf(timer)] = enabled;
    // Switching off leaves the old due time in place; Next skips it by the flag.
    if (enabled) due_[IndexOf(timer)] = now + LayoutOf(timer).Interval;
}

std::optional<TimerId> TimerClock::Next() const {
    std::optional<TimerId> next;
    for (const TimerId id : AllOf<TimerId>())
        if (on_[IndexOf(id)] && (!next || due_[IndexOf(id)] < due_[IndexOf(*next)])) next = id;
    return next;
}

void TimerClock::Fired(TimerId timer, std::int64_t now) {
    std::int64_t& due = due_[IndexOf(timer)];
    const std::int32_t interval = LayoutOf(timer).Interval;
    due += interval;
    // With interval 100, due 1000 and now 1350, the due time becomes 1100; CatchUp keeps that,
    // Skip moves it to 1450. At now 1030 both keep 1100, so a small delay does not shift the
    // rhythm.
    if (late_ == Late::Skip && due <= now) due = now + interval;
}

}  // namespace quendar
