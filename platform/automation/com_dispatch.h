#pragma once
// Members of a COM automation object called by name through IDispatch (Windows only).

#include <oaidl.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "automation.h"
#include "dispatch_plan.h"

namespace tabulon::automation::com {

// The system's text for an HRESULT.
std::string systemMessage(HRESULT hr);

// An owned reference to an automation object.
class Dispatch {
  public:
    explicit Dispatch(IDispatch* owned) : object_(owned) {}
    ~Dispatch();
    Dispatch(Dispatch&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Dispatch& operator=(Dispatch&&) = delete;
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;

    // Each throws AutomationError(failure, "<member>: <system message>") when the call fails.
    void put(const std::string& property, const DispatchValue& value, Failure failure);
    Dispatch getObject(const std::string& property, Failure failure);
    // A property whose value is a number (also when the application returns it as text).
    std::int32_t getNumber(const std::string& property, Failure failure);
    Dispatch callForObject(const DispatchCall& call, Failure failure);
    void call(const DispatchCall& call, Failure failure);

  private:
    // Invoke with `flags`; `result` may be null.
    void invoke(WORD flags, const DispatchCall& call, Failure failure, VARIANT* result);
    static Dispatch objectOf(VARIANT& result, const std::string& member, Failure failure);

    IDispatch* object_;
};

}  // namespace tabulon::automation::com
