#include "system_encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace tabulon::text {

std::string systemDefaultEncoding() {
#ifdef _WIN32
    return "cp" + std::to_string(GetACP());
#else
    // The user's locale as the environment sets it, without touching the process's locale.
    locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return "utf-8";
    std::string charset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return charset.empty() ? "utf-8" : charset;
#endif
}

}  // namespace tabulon::text
