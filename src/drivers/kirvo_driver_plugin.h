/* The C interface of a Kirvo driver plug-in: a shared library that wraps a
 * fiscal registrar driver or a payment terminal driver for the program.
 * The program loads the library named in kirvo.ini ([fiscal] driver=...,
 * [terminal] driver=...) and reaches the driver only through the functions
 * below; docs/drivers.md describes the properties and methods each kind of
 * object must answer.
 *
 * Strings: every string is UTF-8 and ends with a zero byte. Strings passed
 * to the plug-in belong to the program and are valid only during the call
 * (copy what you keep). Strings the plug-in returns are written into a
 * buffer the program provides.
 *
 * Threads: the program calls the plug-in from one thread at a time, and
 * never two functions at once; a call may block (the program shows its
 * progress), but should end within the device's own time-outs.
 */
#ifndef KIRVO_DRIVER_PLUGIN_H
#define KIRVO_DRIVER_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this interface; a plug-in returns it from
 * kirvo_driver_api_version and the program refuses any other. */
#define KIRVO_DRIVER_API_VERSION 1

typedef struct kirvo_driver kirvo_driver;

int kirvo_driver_api_version(void);

/* A new object of `kind` ("AddIn.FprnM45", "Addin.DrvFR" or
 * "AddIn.PayCARD"); NULL when the plug-in has no such kind or the device
 * cannot be reached. The program destroys it with kirvo_driver_destroy. */
kirvo_driver* kirvo_driver_create(const char* kind);
void kirvo_driver_destroy(kirvo_driver* object);

/* Sets a property: 0 when done, -1 when the object has no such property or
 * the value does not fit it. Booleans are "1" / "0", numbers decimal with a
 * point ("550.00"). */
int kirvo_driver_set_property(kirvo_driver* object, const char* name, const char* value);

/* Reads a property into `buffer` of `size` bytes (at most size - 1 bytes and
 * a zero byte, never a cut UTF-8 sequence). Returns the full length of the
 * value in bytes without the zero; the program calls again with a larger
 * buffer when that is size or more. -1 when there is no such property. */
int kirvo_driver_get_property(kirvo_driver* object, const char* name, char* buffer, int size);

/* Calls a method: 0 when it was called and then *result holds its result
 * code (0 success); -1 when the object has no such method. */
int kirvo_driver_call(kirvo_driver* object, const char* method, int* result);

/* The result of the last call or property set: the code (0 success) and its
 * description (written as kirvo_driver_get_property writes). */
int kirvo_driver_result_code(kirvo_driver* object);
int kirvo_driver_result_description(kirvo_driver* object, char* buffer, int size);

#ifdef __cplusplus
}
#endif

#endif
