// A driver plug-in for the tests: objects of the three kinds keep the
// properties set on them, answer the methods of their kind with 0 (or the
// code the test set with TestDriver_FailAt), and write every call into a
// list the test reads with TestDriver_Calls.
#include "drivers/kirvo_driver_plugin.h"

#include <cstring>
#include <map>
#include <set>
#include <string>

// Marks the symbols as exported with the GCC/Clang visibility attribute, so they stay visible when
// the library is built with hidden visibility.
#define EXPORT __attribute__((visibility("default")))

// Each object keeps its kind, the properties set on it, the methods its kind answers, and the code
// and description of its last call, starting at 0 and "OK".
struct kirvo_driver {
    std::string kind;
    std::map<std::string, std::string> properties;
    std::set<std::string> methods;
    int code = 0;
    std::string description = "OK";
};

namespace {

// Shared by every object in the library: calls is the text TestDriver_Calls returns, the three
// fail values come from TestDriver_FailAt, and live counts creates minus destroys.
std::string calls;
std::string failMethod;
int failCode = 0;
std::string failDescription;
int live = 0;

// Copies at most size - 1 characters plus a terminator and returns the full length, so a caller
// can spot truncation. For example, "OK" with size 2 copies "O" and returns 2. With a null buffer
// or size 0 it only returns the length.
int Copy(const std::string& value, char* buffer, int size)
{
    if (buffer && size > 0) {
        const size_t n = value.size() < size_t(size) ? value.size() : size_t(size - 1);
        std::memcpy(buffer, value.data(), n);
        buffer[n] = '\0';
    }
    return int(value.size());
}

} // namespace

extern "C" {

EXPORT int kirvo_driver_api_version(void)
{
    return KIRVO_DRIVER_API_VERSION;
}

// Only the three kinds compared below are created. Any other kind returns null, with no object
// made and nothing logged.
EXPORT kirvo_driver* kirvo_driver_create(const char* kind)
{
    const std::string k = kind;
    std::set<std::string> methods;
    if (k == "AddIn.FprnM45")
        methods = {"GetStatus", "SetMode",    "Report",      "CashIncome",    "CashOutcome",
                   "OpenCheck", "AddField",   "PrintField",  "PrintString",   "Registration",
                   "Payment",   "CloseCheck", "CancelCheck", "ShowProperties"};
    else if (k == "Addin.DrvFR")
        methods = {"PrintReportWithoutCleaning",
                   "PrintReportWithCleaning",
                   "CashInCome",
                   "CashOutCome",
                   "PrintString",
                   "PrintWideString",
                   "Sale",
                   "CloseCheck",
                   "CancelCheck",
                   "ShowProperties"};
    else if (k == "AddIn.PayCARD")
        methods = {"PrepareOnLineAuthorization", "OnLineAuthorization", "ShowProperties"};
    else
        return nullptr;
    auto* o = new kirvo_driver;
    o->kind = k;
    o->methods = methods;
    ++live;
    calls += "create " + k + "\n";
    return o;
}

EXPORT void kirvo_driver_destroy(kirvo_driver* object)
{
    calls += "destroy " + object->kind + "\n";
    --live;
    delete object;
}

EXPORT int kirvo_driver_set_property(kirvo_driver* object, const char* name, const char* value)
{
    // A name starting with "No" is refused with -1, and it is neither stored nor logged.
    if (std::strncmp(name, "No", 2) == 0)
        return -1; // "NoSuchProperty" and the like
    object->properties[name] = value;
    calls += std::string(name) + " := " + value + "\n";
    return 0;
}

// An unknown property gives -1. Otherwise the length comes back from Copy.
EXPORT int kirvo_driver_get_property(kirvo_driver* object, const char* name, char* buffer, int size)
{
    const auto it = object->properties.find(name);
    if (it == object->properties.end())
        return -1;
    return Copy(it->second, buffer, size);
}

#ifndef TESTDRIVER_WITHOUT_CALL
EXPORT int kirvo_driver_call(kirvo_driver* object, const char* method, int* result)
{
    // A method outside the object's kind returns -1 without logging and keeps the previous code
    // and description.
    if (!object->methods.count(method))
        return -1;
    calls += std::string(method) + "()\n";
    // The fail setting hits every call of that method on every object until it is reset. Any other
    // call puts back 0 and "OK".
    if (failMethod == method) {
        object->code = failCode;
        object->description = failDescription;
    } else {
        object->code = 0;
        object->description = "OK";
    }
    *result = object->code;
    // 0 means the call went through. The driver's own code is the one left in *result.
    return 0;
}
#endif

EXPORT int kirvo_driver_result_code(kirvo_driver* object)
{
    return object->code;
}

EXPORT int kirvo_driver_result_description(kirvo_driver* object, char* buffer, int size)
{
    return Copy(object->description, buffer, size);
}

// Test controls.
EXPORT void TestDriver_FailAt(const char* method, int code, const char* description)
{
    failMethod = method;
    failCode = code;
    failDescription = description;
}

EXPORT int TestDriver_Calls(char* buffer, int size)
{
    return Copy(calls, buffer, size);
}

// failCode and failDescription stay set, but they no longer apply. An empty failMethod matches no
// method, because an empty name fails the methods lookup first.
EXPORT void TestDriver_Reset()
{
    calls.clear();
    failMethod.clear();
}

EXPORT int TestDriver_Live()
{
    return live;
}
}
