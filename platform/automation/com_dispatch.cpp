/*
 * Makes calls by name on an automation object. The public methods choose the flags and unpack the
 * result, while invoke() looks up the DISPIDs of the member and its named arguments, packs the
 * values into VARIANTs and calls IDispatch::Invoke. Both the lookup and the call are repeated
 * while the application answers busy, against one shared deadline. A failure leaves as an
 * AutomationError with the member's name and a text that includes the code.
 */
#include "com_dispatch.h"

#include <chrono>
#include <memory>
#include <vector>

#include "path_text.h"

namespace tabulon::automation::com {

namespace {

// A VARIANT cleared when it goes out of scope.
struct ScopedVariant {
    VARIANT value;
    ScopedVariant() { VariantInit(&value); }
    ~ScopedVariant() { VariantClear(&value); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
};

// Expects a freshly initialised target, since whatever it held would be overwritten without being
// released. A string becomes a new BSTR that the target owns until VariantClear frees it.
void assign(VARIANT& target, const DispatchValue& value) {
    if (const bool* flag = std::get_if<bool>(&value)) {
        target.vt = VT_BOOL;
        target.boolVal = *flag ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (const std::int32_t* number = std::get_if<std::int32_t>(&value)) {
        target.vt = VT_I4;
        target.lVal = *number;
    } else if (std::holds_alternative<MissingArgument>(value)) {
        target.vt = VT_ERROR;
        target.scode = DISP_E_PARAMNOTFOUND;
    } else {
        target.vt = VT_BSTR;
        target.bstrVal = SysAllocString(files::wideFromUtf8(std::get<std::string>(value)).c_str());
    }
}

// The application's own description of a DISP_E_EXCEPTION.
std::string exceptionDescription(EXCEPINFO& info) {
    // An application may put off filling in the strings, so its callback has to run before the
    // description is read.
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    std::string text =
        info.bstrDescription ? files::utf8FromWide(info.bstrDescription) : std::string();
    // The caller of Invoke owns these strings, and SysFreeString accepts null. The pointers stay
    // in `info`, so this may run only once for each EXCEPINFO.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    return text;
}

}  // namespace

std::string systemMessage(HRESULT hr) {
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When the system has no text for the code, length is 0 and the code alone is reported.
    std::string text = length ? files::utf8FromWide(buffer) : std::string();
    LocalFree(buffer);
    return comErrorText(text, static_cast<std::uint32_t>(hr));
}

namespace {

// A failed call, marked as the application being gone when its code says so.
[[noreturn]] void throwCallFailure(Failure failure, const std::string& member, HRESULT hr) {
    throw AutomationError(failure, member, systemMessage(hr),
                          isApplicationGone(static_cast<std::uint32_t>(hr)));
}

// The locale every call is made in, as VBA makes them: English (United States). Some
// applications refuse other locales with 0x80028018 ("old format or invalid type library").
constexpr LCID kInvokeLocale = 1033;

// After a busy answer, waits before the next attempt and answers true, until kBusyRetryLimit
// has passed since the call began.
bool retryWhenBusy(HRESULT hr, int attempt, std::chrono::steady_clock::time_point giveUp) {
    if (!isBusyAnswer(static_cast<std::uint32_t>(hr))) return false;
    const std::chrono::milliseconds delay = busyRetryDelay(attempt);
    // A wait that would end past the deadline is not begun: with 1 s left and a delay of 2 s, the
    // busy answer counts as the failure at once.
    if (std::chrono::steady_clock::now() + delay > giveUp) return false;
    Sleep(static_cast<DWORD>(delay.count()));
    return true;
}

}  // namespace

Dispatch::~Dispatch() {
    if (object_) object_->Release();
}

void Dispatch::invoke(WORD flags, const DispatchCall& call, Failure failure, VARIANT* result) {
    std::vector<std::string> names = dispatchNames(call);
    std::vector<std::wstring> wideNames;
    for (const std::string& name : names) wideNames.push_back(files::wideFromUtf8(name));
    std::vector<LPOLESTR> namePointers;
    // Taken once wideNames is complete, as growing the vector could move the strings and leave
    // earlier pointers dangling.
    for (std::wstring& name : wideNames) namePointers.push_back(name.data());
    std::vector<DISPID> ids(names.size());
    const auto giveUp = std::chrono::steady_clock::now() + kBusyRetryLimit;
    HRESULT hr = S_OK;
    for (int attempt = 0;; ++attempt) {
        hr = object_->GetIDsOfNames(IID_NULL, namePointers.data(),
                                    static_cast<UINT>(namePointers.size()), kInvokeLocale,
                                    ids.data());
        if (!retryWhenBusy(hr, attempt, giveUp)) break;
    }
    if (FAILED(hr)) throwCallFailure(failure, call.member, hr);

    std::vector<const DispatchValue*> order = dispatchArguments(call);
    std::vector<ScopedVariant> args(order.size());
    std::vector<VARIANT> packed(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        assign(args[i].value, *order[i]);
        // A shallow copy: Invoke takes a plain VARIANT array, while `args` keeps ownership of the
        // strings until the last attempt is over.
        packed[i] = args[i].value;
    }
    // ids[0] belongs to the member; the rest line up with the named arguments at the front of
    // `packed`.
    std::vector<DISPID> namedIds(ids.begin() + 1, ids.end());
    // A property put must pass its new value as an argument named DISPID_PROPERTYPUT, although the
    // call itself names none.
    if (flags == DISPATCH_PROPERTYPUT) namedIds = {DISPID_PROPERTYPUT};
    DISPPARAMS params{packed.data(), namedIds.data(), static_cast<UINT>(packed.size()),
                      static_cast<UINT>(namedIds.size())};
    // Delays start again at 100 ms here, but the deadline is still the one set before the lookup.
    for (int attempt = 0;; ++attempt) {
        EXCEPINFO info{};
        UINT argumentError = 0;
        if (result) VariantClear(result);
        hr = object_->Invoke(ids[0], IID_NULL, kInvokeLocale, flags, &params, result, &info,
                             &argumentError);
        if (hr == DISP_E_EXCEPTION) {
            const std::string description = exceptionDescription(info);
            // The application's own code says more than DISP_E_EXCEPTION and may itself be a busy
            // answer, so it is the one tested and reported.
            const HRESULT code = info.scode ? info.scode : hr;
            if (retryWhenBusy(code, attempt, giveUp)) continue;
            throw AutomationError(failure, call.member,
                                  comErrorText(description, static_cast<std::uint32_t>(code)));
        }
        if (!retryWhenBusy(hr, attempt, giveUp)) break;
    }
    if (FAILED(hr)) throwCallFailure(failure, call.member, hr);
}

Dispatch Dispatch::objectOf(VARIANT& result, const std::string& member, Failure failure) {
    if (result.vt != VT_DISPATCH || !result.pdispVal)
        throw AutomationError(failure, member, "the application returned no object");
    IDispatch* object = result.pdispVal;
    // The VARIANT gives up its reference when the caller clears it, so the returned Dispatch needs
    // one of its own.
    object->AddRef();
    return Dispatch(object);
}

void Dispatch::put(const std::string& property, const DispatchValue& value, Failure failure) {
    invoke(DISPATCH_PROPERTYPUT, DispatchCall{property, {value}, {}}, failure, nullptr);
}

Dispatch Dispatch::getObject(const std::string& property, Failure failure) {
    ScopedVariant result;
    invoke(DISPATCH_PROPERTYGET, DispatchCall{property, {}, {}}, failure, &result.value);
    return objectOf(result.value, property, failure);
}

std::int32_t Dispatch::getNumber(const std::string& property, Failure failure) {
    ScopedVariant result;
    invoke(DISPATCH_PROPERTYGET, DispatchCall{property, {}, {}}, failure, &result.value);
    ScopedVariant number;
    // Turns text such as "12" into 12; a value that cannot be converted is reported as a failure
    // of this property.
    HRESULT hr = VariantChangeType(&number.value, &result.value, 0, VT_I4);
    if (FAILED(hr)) throw AutomationError(failure, property, systemMessage(hr));
    return number.value.lVal;
}

Dispatch Dispatch::callForObject(const DispatchCall& call, Failure failure) {
    ScopedVariant result;
    invoke(DISPATCH_METHOD, call, failure, &result.value);
    return objectOf(result.value, call.member, failure);
}

void Dispatch::call(const DispatchCall& call, Failure failure) {
    // Received although not used, so that an object or string the method returns is released.
    ScopedVariant result;
    invoke(DISPATCH_METHOD, call, failure, &result.value);
}

}  // namespace tabulon::automation::com
