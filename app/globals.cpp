/*
 * Defines the shared globals, which startUp() fills before the event loop.
 */
#include "globals.h"

QString g_CurFolderPath;
IniSetValueToFile pellDLL = nullptr;
QString g_tvqFilePath;
QString g_tvqFileContent;
QString g_srcPath;
QString g_savePath;
std::atomic<int> g_working{0};
MyUi* root = nullptr;
