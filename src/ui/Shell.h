#pragma once
#include <QString>
#include <functional>

// Showing a folder to the user in the desktop's file manager.
namespace Shell {

void openFolder(const QString& path);
// Opens a file with the desktop's default program for its type. Goes through the same hook.
void openDocument(const QString& path);

using OpenFolderHook = std::function<void(const QString&)>;
void setOpenFolderHook(OpenFolderHook hook);

}
