#include "app/TFormmain.h"
#include "app/Startup.h"
#include "data/Tdbhouse.h"
#include "settings/TGlobal.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareApplication(app);
    removeInterruptedWrites();

    GlobalSettings = new TGlobal;
    int rc = 0;
    {
        TFormmain mainWindow;
        Tdbhouse database;
        dbhouse = &database;
        QObject::connect(&mainWindow, &TFormmain::terminate, &app, [&app] { app.quit(); }, Qt::QueuedConnection);
        // without a window manager "maximised" alone would leave the frame at its default size
        if (const QScreen* screen = mainWindow.screen())
            mainWindow.resize(screen->availableGeometry().size());
        mainWindow.showMaximized();
        rc = app.exec();
        dbhouse = nullptr;
    }
    delete GlobalSettings; // saves the settings once more
    GlobalSettings = nullptr;
    return rc;
}
