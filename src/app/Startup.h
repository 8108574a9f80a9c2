#pragma once

class QApplication;

// What the program sets up before its first window: translations of the standard buttons,
// font substitutes, the window icon.
void prepareApplication(QApplication& app);

// Removes what an interrupted backup, restore or settings write left in the program folder: the
// temporary copies in dat/ and backup/ whose program is gone (the restore's copy beside the database
// among them), and the settings writer's temporary files. Run before the settings are read.
void removeInterruptedWrites();
