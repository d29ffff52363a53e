// A stand-in for Excel in the tests of the COM path: an out-of-process automation server that
// COM starts for the test's own CLSID and that answers the members the XLS to XLSX conversion
// calls. Its command line, as the test registers it under LocalServer32:
//     tabulon_test_excel_server.exe {CLSID} [-Embedding]
// and its session folder (server_script.h) is the value "TabulonTestSession" of the class's key.
// Each process serves one Application object (REGCLS_SINGLEUSE), so the log's "start" lines
// count the instances a run created. It ends when its last object is released, and after two
// minutes at the latest so that a crashed test leaves nothing running: a watchdog thread ends
// the process even when its main thread is stuck inside a COM call. That matters beyond tidiness:
// under Wine the server inherits the test's standard output, so CTest waits for it to end.

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "excel_objects.h"
#include "server_script.h"

namespace {

using tabulon::testexcel::ServerScript;

constexpr DWORD kLifetimeMs = 120000;
// How long the way out (revoking the class, leaving COM) may take once the loop has ended.
constexpr DWORD kExitMs = 10000;

// The session folder registered with the class; empty when there is none.
std::wstring sessionOf(const std::wstring& clsid) {
    std::wstring key = L"CLSID\\" + clsid;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"TabulonTestSession", RRF_RT_REG_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS)
        return L"";
    std::wstring folder(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), L"TabulonTestSession", RRF_RT_REG_SZ, nullptr,
                     folder.data(), &size) != ERROR_SUCCESS)
        return L"";
    folder.resize(wcslen(folder.c_str()));
    return folder;
}

DWORD g_mainThread = 0;
// The window whose handle Application.Hwnd gives: the client finds this process by it.
HWND g_window = nullptr;

void endServer() { PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0); }

// The watchdog: ends the server after its lifetime, politely first, and ends the process
// outright when the way out does not finish in time.
class Watchdog {
  public:
    explicit Watchdog(ServerScript& script) : script_(script) {
        leaving_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        CloseHandle(CreateThread(nullptr, 0, &Watchdog::watch, this, 0, nullptr));
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The main loop has ended: from now on the process has kExitMs to end.
    void leaving() { SetEvent(leaving_); }
    // The log's last line: written once, by whichever thread ends the process.
    void recordExit() {
        if (!exitRecorded_.exchange(true)) script_.record("exit");
    }

  private:
    static DWORD WINAPI watch(void* self) {
        static_cast<Watchdog*>(self)->watch();
        return 0;
    }
    void watch() {
        if (WaitForSingleObject(leaving_, kLifetimeMs) == WAIT_TIMEOUT) {
            script_.record("timeout");
            endServer();
            WaitForSingleObject(leaving_, kExitMs);
        }
        Sleep(kExitMs);
        recordExit();
        TerminateProcess(GetCurrentProcess(), 3);
    }

    ServerScript& script_;
    HANDLE leaving_ = nullptr;
    std::atomic<bool> exitRecorded_{false};
};

class ApplicationFactory : public IClassFactory {
  public:
    explicit ApplicationFactory(ServerScript& script) : script_(script) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid != IID_IUnknown && riid != IID_IClassFactory) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory lives as long as the process.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (script_.record("create")) {
            endServer();
            return E_FAIL;
        }
        const std::string chosen = script_.valueOf("creation-error");
        if (!chosen.empty()) {
            endServer();
            return static_cast<HRESULT>(std::stoul(chosen, nullptr, 16));
        }
        IDispatch* application = tabulon::testexcel::newApplication(script_, g_window, endServer);
        HRESULT hr = application->QueryInterface(riid, object);
        application->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  private:
    ServerScript& script_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    CLSID clsid;
    if (!args || count < 2 || FAILED(CLSIDFromString(args[1], &clsid))) return 2;
    std::wstring session = sessionOf(args[1]);
    LocalFree(args);
    if (session.empty()) return 2;
    ServerScript script{std::filesystem::path(session)};
    // Excel works in a folder of its own, never the caller's: a relative path that reaches the
    // server does not find the caller's files either.
    SetCurrentDirectoryW(session.c_str());
    g_mainThread = GetCurrentThreadId();
    script.record("start");
    script.record("pid", std::to_string(GetCurrentProcessId()));
    g_window = CreateWindowExW(0, L"STATIC", L"Tabulon test Excel", 0, 0, 0, 0, 0, HWND_MESSAGE,
                               nullptr, nullptr, nullptr);

    Watchdog watchdog(script);

    HRESULT hr = CoInitialize(nullptr);
    DWORD cookie = 0;
    ApplicationFactory factory(script);
    if (SUCCEEDED(hr)) {
        hr = CoRegisterClassObject(clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
        if (SUCCEEDED(hr)) {
            script.record("registered");
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        }
    }
    watchdog.leaving();
    if (cookie) CoRevokeClassObject(cookie);
    if (SUCCEEDED(hr)) CoUninitialize();
    watchdog.recordExit();
    // Ends here, before any destructor, so the watchdog never outlives what it watches.
    ExitProcess(SUCCEEDED(hr) ? 0 : 1);
}
