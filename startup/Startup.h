#pragma once

#include <QString>
#include <memory>

class QApplication;

namespace tabulon {

class MainWindow;

// The product name: the window's caption.
inline constexpr char kProductName[] = "Tabulon";

// The application title derived from a product name: the name is cut at its
// last space until it is at most 40 characters long, at least once. A name
// without a space keeps its whole text.
QString AppTitleFor(const QString& productName);

// Sets the application title: the title of every box that names none.
void SetAppTitle(MainWindow& window, const QString& productName);

// The main window's load step. False when no spreadsheet application can be
// started: the availability message was shown and the program must end
// without showing the window.
bool loadMainWindow(MainWindow& window);

// The application object the program runs on. It is given the program's
// name alone: none of the arguments reach Qt, so options such as -reverse,
// -style, -stylesheet or -platform change nothing. The environment (the
// display, the platform, the desktop's theme) still counts.
std::unique_ptr<QApplication> MakeApplication(int argc, char** argv);

// Creates the main window, loads it and shows it; returns when the program
// ends. Reads no arguments.
int RunProgram(QApplication& app);

}  // namespace tabulon
