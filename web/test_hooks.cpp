// Where the page catches the script parser's refusals.
#include "test_hooks.h"

#include <string>
#include <variant>

#include "script.h"

namespace quendar::web {

// Builds the text of a script line and lets the parser judge it, so no list of names or ranges is
// kept here. The check comes first because a name such as "a 7 #" with value 3 would give "set a 7
// #3", where the value asked for falls into a comment.
std::optional<Command> SetCommand(std::string_view name, int value) {
    // A space or a comment in the name would make the line say more.
    if (name.find_first_of(" \t#") != std::string_view::npos) return std::nullopt;
    try {
        return Parse("set " + std::string(name) + ' ' + std::to_string(value));
    } catch (const BadInput&) {
        // Only BadInput turns into an empty result; another exception would pass on to the caller.
        return std::nullopt;
    }
}

// The command is parsed but not run: its type and target only pick which value to read, and the 0
// in it is ignored.
std::optional<int> ValueOf(const Game& game, std::string_view name) {
    // 0 is within every name's range.
    const std::optional<Command> set = SetCommand(name, 0);
    if (!set) return std::nullopt;
    const TForm1& form = game.Form();
    using namespace command;
    if (const auto* t = std::get_if<SetTimer>(&*set)) return form.TimerOf(t->timer).Enabled();
    if (const auto* e = std::get_if<SetElement>(&*set)) {
        const Element& element = form.ElementOf(e->element);
        switch (e->field) {
            case Field::Left: return element.Left;
            case Field::Top: return element.Top;
            case Field::Width: return element.Width;
            case Field::Height: return element.Height;
            case Field::Visible: return element.Visible;
        }
    }
    if (const auto* v = std::get_if<SetVariable>(&*set)) {
        const Variables& vars = form.vars;
        switch (v->variable) {
            case Variable::Angle: return static_cast<int>(vars.Angle);
            case Variable::Step: return static_cast<int>(vars.Step);
            case Variable::OriginX: return vars.OriginX;
            case Variable::OriginY: return vars.OriginY;
            case Variable::Direction: return vars.Direction;
        }
    }
    // Reached when the command holds none of the three kinds above, or names a field or variable
    // without a case.
    return std::nullopt;
}

}  // namespace quendar::web
