#include "ui/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace Shell {

namespace {
OpenFolderHook g_hook;
}

void openFolder(const QString& path)
{
    if (g_hook) {
        g_hook(path);
        return;
    }
    // Whatever the file manager makes of a missing folder is what the user sees; nothing is reported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void openDocument(const QString& path)
{
    // the desktop decides by the file's type; a folder and a file go the same way
    openFolder(path);
}

void setOpenFolderHook(OpenFolderHook hook) { g_hook = std::move(hook); }

}
