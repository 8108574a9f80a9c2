#pragma once
// The main menu's commands, one row each: the menu item's name (its object name, and the name the
// permission rows grant), its caption, the menu it stands in, what it runs and whether every operator
// holds it as help. The main window builds its menu and opens its windows from here, the navigation
// panel's buttons name these commands, the login's gate grants by them, and the new database's
// permission catalogue lists the same menus and commands in the same order. A command is one row here
// and its handler below it.
//
// The bill list's own menus reuse some of these names (N4, N6, N13) for commands of their own; they are
// not main-menu commands and no permission row names them.

#include <QString>
#include <vector>

class TFormmain;

namespace MainCommands {

struct Menu {
    const char* name;
    const char* caption;
};

struct Command {
    const char* name;
    const char* caption;  // "-" for a separator
    const char* menu;     // the menu's name; none for a window that only a navigation button opens
    // What the command opens or does; none for a separator.
    void (*run)(TFormmain& main) = nullptr;
    // Held by every operator who logs in, granted or not.
    bool help = false;
    // Runs beside the open child windows; every other command closes them first.
    bool keepsWindows = false;
    // A separator kept in the menu but never shown.
    bool hidden = false;

    bool separator() const { return run == nullptr; }
};

// The top-level menus in menu order.
const std::vector<Menu>& menus();
// The commands in menu order, the separators with them.
const std::vector<Command>& commands();
// The windows that no menu item opens, by class name: the navigation panel's hidden buttons reach them.
const std::vector<Command>& windowsWithoutItem();

// The command (or item-less window) of that name, compared exactly; nullptr when there is none.
const Command* find(const QString& name);
bool isHelp(const QString& name);

}
