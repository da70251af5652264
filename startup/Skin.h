#pragma once

#include <QString>

namespace tabulon {

class MainWindow;

// The user's own skin file, $XDG_DATA_HOME/Tabulon/x/o.cjs (by default
// ~/.local/share/Tabulon/x/o.cjs).
QString UserSkinFilePath();

// The skin file in use: the user's own when it is there, else the one
// beside the program. A Qt style sheet in UTF-8.
QString SkinFilePath();

// Whether the skin file is there: a normal file of that exact name. A hidden
// file, a folder of that name and a link that leads nowhere count as absent.
bool SkinFileExists(const QString& path);

// Gives the window the installed skin, if there is one: the window, its
// frames and its option buttons take the desktop's button colour, then the
// style sheet is applied. Throws Failure when the file cannot be read or is
// not a style sheet; the colours stay switched.
void ApplySkin(MainWindow& window);

}  // namespace tabulon
