#pragma once
// The test server's automation objects: the subset of the Excel object model that the XLS to
// XLSX conversion calls by name (Application.Visible, DisplayAlerts, AutomationSecurity,
// Application.Hwnd, UserControl,
// Workbooks.Open, Workbooks.Count, Application.Quit, Workbook.FileFormat, SaveAs and Close),
// answered through IDispatch without a type library. Every call is logged in the session's script
// first, and a call the script refuses fails as Excel fails: DISP_E_EXCEPTION with a description.

#include <oaidl.h>
#include <windows.h>

#include "server_script.h"

namespace tabulon::testexcel {

// A new Application object with one reference; its Hwnd is `window`, a window of this process.
// `onLastRelease` runs when the server's last object is gone.
IDispatch* newApplication(ServerScript& script, HWND window, void (*onLastRelease)());

}  // namespace tabulon::testexcel
