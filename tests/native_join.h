#pragma once
// A file's text as the runs name it: the folder text as given, then the relative part, joined
// with the platform's separator (a backslash on Windows, where "sub/x" becomes "sub\x").

#include <algorithm>
#include <string>

inline std::string nativeJoin(const std::string& folder, std::string relative) {
#ifdef _WIN32
    std::replace(relative.begin(), relative.end(), '/', '\\');
    return folder + "\\" + relative;
#else
    return folder + "/" + relative;
#endif
}
