#pragma once

class QApplication;

// What the program sets up before its first window: translations of the standard buttons,
// font substitutes, the window icon.
void prepareApplication(QApplication& app);
