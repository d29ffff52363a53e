#include "excel_objects.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "com_dispatch.h"
#include "path_text.h"

namespace tabulon::testexcel {

namespace {

using files::utf8FromWide;
using files::wideFromUtf8;
namespace fs = std::filesystem;

// Excel's code for a refused call, and the XlFileFormat codes the server reports.
constexpr HRESULT kExcelCallFailed = static_cast<HRESULT>(0x800A03ECu);
constexpr long kXlOpenXmlWorkbook = 51;
constexpr long kXlExcel8 = 56;
constexpr long kXlCsv = 6;

std::atomic<long> g_liveObjects{0};
HWND g_window = nullptr;
// The workbooks opened and not closed, as Workbooks.Count tells them.
std::atomic<long> g_openWorkbooks{0};
void (*g_onLastRelease)() = nullptr;

// A failed call: `description` goes into the EXCEPINFO of a DISP_E_EXCEPTION; without one the
// call fails with `hr` alone.
struct CallFailure {
    HRESULT hr;
    std::wstring description;
};

struct Member {
    const wchar_t* name;
    DISPID id;
    std::vector<const wchar_t*> parameters;  // their DISPIDs are their positions
};

// The argument at `position` of the member's parameter list, passed by name or by position;
// null when it was not passed.
// An argument marked missing (VT_ERROR with DISP_E_PARAMNOTFOUND) counts as not passed.
VARIANT* passedOrNull(VARIANT* value) {
    return value && value->vt == VT_ERROR && value->scode == DISP_E_PARAMNOTFOUND ? nullptr : value;
}

VARIANT* argument(DISPPARAMS* params, UINT position) {
    for (UINT i = 0; i < params->cNamedArgs; ++i)
        if (params->rgdispidNamedArgs[i] == static_cast<DISPID>(position))
            return passedOrNull(&params->rgvarg[i]);
    UINT positional = params->cArgs - params->cNamedArgs;
    return position < positional ? passedOrNull(&params->rgvarg[params->cArgs - 1 - position])
                                 : nullptr;
}

VARIANT& required(DISPPARAMS* params, UINT position) {
    VARIANT* value = argument(params, position);
    if (!value) throw CallFailure{DISP_E_PARAMNOTOPTIONAL, L""};
    return *value;
}

long numberOf(VARIANT& value) {
    VARIANT number;
    VariantInit(&number);
    if (FAILED(VariantChangeType(&number, &value, 0, VT_I4)))
        throw CallFailure{DISP_E_TYPEMISMATCH, L""};
    return number.lVal;
}

std::wstring textOf(VARIANT& value) {
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        throw CallFailure{DISP_E_TYPEMISMATCH, L""};
    std::wstring result(text.bstrVal, SysStringLen(text.bstrVal));
    VariantClear(&text);
    return result;
}

// The value of a property put (passed as the one named argument DISPID_PROPERTYPUT).
VARIANT& putValue(DISPPARAMS* params) {
    if (params->cArgs != 1) throw CallFailure{DISP_E_BADPARAMCOUNT, L""};
    return params->rgvarg[0];
}

void returnNumber(VARIANT* result, long number) {
    if (!result) return;
    result->vt = VT_I4;
    result->lVal = number;
}

void returnObject(VARIANT* result, IDispatch* object) {
    if (!result) {
        object->Release();
        return;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

// A call that never returns, as a prompt nobody answers or a spinning save: the process ends
// after kStuckMs, unless the client ends it first.
[[noreturn]] void stuck(ServerScript& script, const std::string& why) {
    script.record("stuck", why);
    Sleep(kStuckMs);
    script.record("exit");
    TerminateProcess(GetCurrentProcess(), 4);
    ExitProcess(4);
}

// Logs the call and fails it when the session's script refuses it; answers busy or never
// returns where the script says so.
void perform(ServerScript& script, const std::string& member, const std::string& argument = "") {
    if (script.busy(member)) {
        script.record("busy", member);
        throw CallFailure{RPC_E_SERVERCALL_RETRYLATER, L""};
    }
    if (script.record(member, argument))
        throw CallFailure{kExcelCallFailed, L"测试服务器按脚本拒绝了 " + wideFromUtf8(member)};
    if (script.has("hang " + member, argument)) stuck(script, member);
}

// Excel's limits on a path it opens or saves (KB 213983): at most 218 characters, no "[" "]".
void checkExcelPath(const std::wstring& path) {
    if (path.size() > 218 || path.find_first_of(L"[]") != std::wstring::npos)
        throw CallFailure{kExcelCallFailed, L"文件名或路径过长，或含有方括号: " + path};
}

bool endsWithXlsx(const std::wstring& path) {
    return path.size() >= 5 && _wcsicmp(path.c_str() + path.size() - 5, L".xlsx") == 0;
}

// IUnknown and IDispatch over a fixed member table; subclasses answer invoke().
class DispatchObject : public IDispatch {
  public:
    DispatchObject(ServerScript& script, std::vector<Member> members)
        : script_(script), members_(std::move(members)) {
        ++g_liveObjects;
    }
    virtual ~DispatchObject() {
        if (--g_liveObjects == 0 && g_onLastRelease) g_onLastRelease();
    }
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (riid != IID_IUnknown && riid != IID_IDispatch) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        long left = --references_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
        return DISP_E_BADINDEX;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        const Member* member = nullptr;
        for (const Member& candidate : members_)
            if (_wcsicmp(candidate.name, names[0]) == 0) member = &candidate;
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        if (!member) return DISP_E_UNKNOWNNAME;
        ids[0] = member->id;
        HRESULT hr = S_OK;
        for (UINT i = 1; i < count; ++i) {
            for (size_t p = 0; p < member->parameters.size(); ++p)
                if (_wcsicmp(member->parameters[p], names[i]) == 0) ids[i] = static_cast<DISPID>(p);
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT*) override {
        if (result) VariantInit(result);
        try {
            return invoke(id, flags, params, result) ? S_OK : DISP_E_MEMBERNOTFOUND;
        } catch (const CallFailure& failure) {
            if (failure.description.empty() || !exception) return failure.hr;
            *exception = EXCEPINFO{};
            exception->bstrSource = SysAllocString(L"Tabulon.TestExcel");
            exception->bstrDescription = SysAllocString(failure.description.c_str());
            exception->scode = failure.hr;
            return DISP_E_EXCEPTION;
        }
    }

  protected:
    // False for a member or a kind of access the object does not have.
    virtual bool invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) = 0;

    ServerScript& script_;

  private:
    std::vector<Member> members_;
    std::atomic<long> references_{1};
};

// The first bytes tell the format, as Excel's FileFormat reports it once it has opened a file:
// an Open XML package, a binary workbook (an OLE container or a bare BIFF2 stream), or anything
// else, which Excel with alerts off opens as imported text.
long fileFormatOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, sizeof head);
    std::string bytes(head, static_cast<size_t>(in.gcount()));
    if (bytes == std::string("PK\x03\x04", 4)) return kXlOpenXmlWorkbook;
    if (bytes == std::string("\xD0\xCF\x11\xE0", 4) ||
        bytes.rfind(std::string("\x09\x00", 2), 0) == 0)
        return kXlExcel8;
    return kXlCsv;
}

class Workbook : public DispatchObject {
  public:
    enum : DISPID { kFileFormat = 1, kSaveAs, kClose };

    Workbook(ServerScript& script, fs::path input)
        : DispatchObject(script, {{L"FileFormat", kFileFormat, {}},
                                  {L"SaveAs", kSaveAs, {L"Filename", L"FileFormat"}},
                                  {L"Close", kClose, {L"SaveChanges"}}}),
          input_(std::move(input)) {}

  protected:
    bool invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override {
        if (id == kFileFormat && (flags & DISPATCH_PROPERTYGET)) {
            perform(script_, "FileFormat");
            returnNumber(result, fileFormatOf(input_));
        } else if (id == kSaveAs && (flags & DISPATCH_METHOD)) {
            saveAs(textOf(required(params, 0)), argument(params, 1));
        } else if (id == kClose && (flags & DISPATCH_METHOD)) {
            VARIANT* saveChanges = argument(params, 0);
            perform(script_, "Close",
                    saveChanges ? "SaveChanges=" + std::to_string(numberOf(*saveChanges)) : "");
            if (!closed_) --g_openWorkbooks;
            closed_ = true;
        } else {
            return false;
        }
        return true;
    }

  private:
    // Writes a real workbook: the input itself when it is an Open XML package, else the
    // session's prepared workbook.
    void saveAs(const std::wstring& target, VARIANT* fileFormat) {
        long format = fileFormat ? numberOf(*fileFormat) : fileFormatOf(input_);
        perform(script_, "SaveAs",
                "FileFormat=" + std::to_string(format) + " " + utf8FromWide(target.c_str()));
        if (format != kXlOpenXmlWorkbook)
            throw CallFailure{kExcelCallFailed, L"测试服务器只会保存 FileFormat 51"};
        checkExcelPath(target);
        if (script_.has("empty SaveAs")) return;
        const std::wstring written =
            script_.has("appending SaveAs") && !endsWithXlsx(target) ? target + L".xlsx" : target;
        fs::path source =
            fileFormatOf(input_) == kXlOpenXmlWorkbook ? input_ : script_.preparedWorkbook();
        // As Excel does, the saved workbook replaces a file of that name instead of being
        // written into it: Wine marks names that begin with "." hidden, and opening a hidden
        // file to overwrite it fails.
        std::error_code ec;
        fs::remove(fs::path(written), ec);
        if (!ec) fs::copy_file(source, fs::path(written), ec);
        if (ec) throw CallFailure{kExcelCallFailed, L"无法保存 " + written};
    }

    fs::path input_;
    bool closed_ = false;
};

// Workbooks.Open's parameters in the object model's order (VBA-Docs Excel.Workbooks.Open).
const std::vector<const wchar_t*> kOpenParameters = {L"Filename",
                                                     L"UpdateLinks",
                                                     L"ReadOnly",
                                                     L"Format",
                                                     L"Password",
                                                     L"WriteResPassword",
                                                     L"IgnoreReadOnlyRecommended",
                                                     L"Origin",
                                                     L"Delimiter",
                                                     L"Editable",
                                                     L"Notify",
                                                     L"Converter",
                                                     L"AddToMru",
                                                     L"Local",
                                                     L"CorruptLoad"};

// "UpdateLinks=0 ReadOnly=-1 ...": the optional arguments of Open that were passed.
std::string passedArguments(DISPPARAMS* params) {
    std::string text;
    for (UINT position = 1; position < kOpenParameters.size(); ++position) {
        VARIANT* value = argument(params, position);
        if (!value) continue;
        if (!text.empty()) text += " ";
        text +=
            utf8FromWide(kOpenParameters[position]) + "=" + utf8FromWide(textOf(*value).c_str());
    }
    return text;
}

class Workbooks : public DispatchObject {
  public:
    enum : DISPID { kOpen = 1, kCount };

    explicit Workbooks(ServerScript& script)
        : DispatchObject(script, {{L"Open", kOpen, kOpenParameters}, {L"Count", kCount, {}}}) {}

  protected:
    bool invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override {
        if (id == kCount && (flags & DISPATCH_PROPERTYGET)) {
            perform(script_, "Count");
            returnNumber(result, g_openWorkbooks + (script_.has("running") ? 1 : 0));
            return true;
        }
        if (id != kOpen || !(flags & DISPATCH_METHOD)) return false;
        std::wstring path = textOf(required(params, 0));
        perform(script_, "Open", utf8FromWide(path.c_str()));
        script_.record("Arguments", passedArguments(params));
        checkExcelPath(path);
        if (script_.has("protected", utf8FromWide(path.c_str()))) {
            if (!argument(params, 4)) stuck(script_, "password box");
            throw CallFailure{kExcelCallFailed, L"您提供的密码不正确。"};
        }
        std::error_code ec;
        if (!fs::is_regular_file(fs::path(path), ec))
            throw CallFailure{kExcelCallFailed, L"找不到文件 " + path};
        ++g_openWorkbooks;
        returnObject(result, new Workbook(script_, path));
        return true;
    }
};

class Application : public DispatchObject {
  public:
    enum : DISPID {
        kVisible = 1,
        kDisplayAlerts,
        kAutomationSecurity,
        kWorkbooks,
        kApplication,
        kQuit,
        kHwnd,
        kUserControl
    };

    explicit Application(ServerScript& script)
        : DispatchObject(script, {{L"Visible", kVisible, {}},
                                  {L"DisplayAlerts", kDisplayAlerts, {}},
                                  {L"AutomationSecurity", kAutomationSecurity, {}},
                                  {L"Workbooks", kWorkbooks, {}},
                                  {L"Application", kApplication, {}},
                                  {L"Quit", kQuit, {}},
                                  {L"Hwnd", kHwnd, {}},
                                  {L"UserControl", kUserControl, {}}}) {}

  protected:
    bool invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result) override {
        static const char* const kPropertyNames[] = {"", "Visible", "DisplayAlerts",
                                                     "AutomationSecurity"};
        if (id >= kVisible && id <= kAutomationSecurity) {
            long& property = properties_[id];
            if (flags & DISPATCH_PROPERTYPUT) {
                long value = numberOf(putValue(params));
                perform(script_, kPropertyNames[id], "=" + std::to_string(value));
                property = value;
            } else {
                returnNumber(result, property);
            }
        } else if (id == kWorkbooks && (flags & DISPATCH_PROPERTYGET)) {
            perform(script_, "Workbooks");
            returnObject(result, new Workbooks(script_));
        } else if (id == kApplication && (flags & DISPATCH_PROPERTYGET)) {
            perform(script_, "Application");
            AddRef();
            returnObject(result, this);
        } else if (id == kHwnd && (flags & DISPATCH_PROPERTYGET)) {
            perform(script_, "Hwnd");
            returnNumber(result, static_cast<long>(reinterpret_cast<INT_PTR>(g_window)));
        } else if (id == kUserControl && (flags & DISPATCH_PROPERTYGET)) {
            perform(script_, "UserControl");
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = script_.has("running") ? VARIANT_TRUE : VARIANT_FALSE;
            }
        } else if (id == kQuit && (flags & DISPATCH_METHOD)) {
            // As Excel does, the process ends once its last object is released.
            perform(script_, "Quit");
        } else {
            return false;
        }
        return true;
    }

  private:
    // Excel's defaults: visible once started by automation is false, alerts on, macros as
    // the user's settings say (msoAutomationSecurityLow = 1 for automation).
    long properties_[4] = {0, 0, -1, 1};
};

}  // namespace

IDispatch* newApplication(ServerScript& script, HWND window, void (*onLastRelease)()) {
    g_onLastRelease = onLastRelease;
    g_window = window;
    return new Application(script);
}

}  // namespace tabulon::testexcel
