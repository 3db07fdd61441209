// Opening the display, and losing it. Qt and the display libraries have
// their own words for both, and their own way out (an abort with advice to
// reinstall, exit(1) with Xlib's "XIO" line); the player gets one plain line
// of ours instead, and the game is closed as closing its window does.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <string>

namespace quendar {

// The display the platform is to open, as the player would name it.
std::string DisplayName();

// Builds the application, opening the display. Should it fail, `failed`
// runs (to remove a recording that recorded nothing) and the program ends
// with status 1 and one line naming the display; or, given `quietStatus`,
// with that status and nothing more said.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv, const std::function<void()>& failed,
                                          int quietStatus = -1);

// From now on, a display that goes away runs `lost` (which closes the game
// and gives its status), says so in one line, and ends the program.
void OnDisplayLost(std::function<int()> lost);

}  // namespace quendar
