#pragma once
// Readable names for table-driven cases: the case's own `what` text, made into an identifier.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct NamedByWhat {
    template <typename P>
    std::string operator()(const testing::TestParamInfo<P>& info) const {
        std::string name;
        for (char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    }
};

struct NamedByIndex {
    template <typename P>
    std::string operator()(const testing::TestParamInfo<P>& info) const {
        return "case" + std::to_string(info.index);
    }
};
