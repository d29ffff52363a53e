// A stand-in for Excel in the tests of the COM path: an out-of-process automation server that
// COM starts for the test's own CLSID and that answers the members the XLS to XLSX conversion
// calls. Its command line, as the test registers it under LocalServer32:
//     tabulon_test_excel_server.exe {CLSID} [-Embedding]
// and its session folder (server_script.h) is the value "TabulonTestSession" of the class's key.
// Each process serves one Application object (REGCLS_SINGLEUSE), so the log's "start" lines
// count the instances a run created. It ends when its last object is released, and after two
// minutes at the latest so that a crashed test leaves nothing running.

#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "excel_objects.h"
#include "server_script.h"

namespace {

using tabulon::testexcel::ServerScript;

constexpr UINT kLifetimeMs = 120000;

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

void endServer() { PostThreadMessageW(g_mainThread, WM_QUIT, 0, 0); }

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
        IDispatch* application = tabulon::testexcel::newApplication(script_, endServer);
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

    if (FAILED(CoInitialize(nullptr))) return 1;
    ApplicationFactory factory(script);
    DWORD cookie = 0;
    HRESULT hr =
        CoRegisterClassObject(clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie);
    if (SUCCEEDED(hr)) {
        SetTimer(nullptr, 0, kLifetimeMs, nullptr);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_TIMER) {
                script.record("timeout");
                break;
            }
            DispatchMessageW(&message);
        }
        CoRevokeClassObject(cookie);
    }
    script.record("exit");
    CoUninitialize();
    return SUCCEEDED(hr) ? 0 : 1;
}
