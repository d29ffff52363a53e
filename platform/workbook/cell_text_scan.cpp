#include "cell_text_scan.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabulon::workbook {

namespace {

std::size_t findOneByOne(const unsigned char* bytes, std::size_t from, std::size_t size) {
    while (from < size && !mayNeedCare(bytes[from])) ++from;
    return from;
}

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

// A high bit set in some byte exactly when a byte of x is below n (n at most 0x80); which byte,
// the bits do not tell reliably.
constexpr std::uint64_t byteBelow(std::uint64_t x, std::uint64_t n) {
    return (x - n * kOnes) & ~x & kHighs;
}

constexpr std::uint64_t byteIs(std::uint64_t x, std::uint64_t value) {
    return byteBelow(x ^ (value * kOnes), 1);
}

// Whether one of the 8 bytes at p may need care.
bool wordNeedsCare(const unsigned char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    return (byteBelow(x, 0x20) | byteIs(x, 0xEF) | byteIs(x, '_') | byteIs(x, '&') |
            byteIs(x, '<') | byteIs(x, '>')) != 0;
}

#if defined(__SSE2__)

// A bit per byte of v, set where mayNeedCare holds.
unsigned careMask(__m128i v) {
    // v <= 0x1F exactly where min(v, 0x1F) == v (unsigned bytes).
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    // '<' (0x3C) and '>' (0x3E) are the only bytes that give 0x3E with bit 1 set.
    const __m128i angle = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x02)), _mm_set1_epi8(0x3E));
    const __m128i others =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xEF))),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('_'))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, angle), others)));
}

// The masks of the 16, 8 or 4 bytes at p (the lanes beyond them are cleared).
unsigned careMask16(const unsigned char* p) {
    return careMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
unsigned careMask8(const unsigned char* p) {
    return careMask(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))) & 0xFFu;
}
unsigned careMask4(const unsigned char* p) {
    int four;
    std::memcpy(&four, p, sizeof four);
    return careMask(_mm_cvtsi32_si128(four)) & 0xFu;
}

std::size_t lowestBit(unsigned mask) { return static_cast<std::size_t>(__builtin_ctz(mask)); }

// The first byte that may need care among the `left` bytes at p (width <= left < 2 x width), or
// p + left: one load of the first `width` bytes and one of the last, which may overlap.
template <unsigned (*Mask)(const unsigned char*)>
const unsigned char* findInTail(const unsigned char* p, std::size_t left, std::size_t width) {
    if (const unsigned mask = Mask(p)) return p + lowestBit(mask);
    const unsigned char* last = p + left - width;
    if (const unsigned mask = Mask(last)) return last + lowestBit(mask);
    return p + left;
}

#endif

}  // namespace

std::size_t findByteNeedingCareByWords(std::string_view text, std::size_t from) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    if (from >= size) return size;
    for (; from + 8 <= size; from += 8) {
        if (wordNeedsCare(bytes + from)) return findOneByOne(bytes, from, size);
    }
    return findOneByOne(bytes, from, size);
}

std::size_t findByteNeedingCare(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    if (from >= size) return size;
    const unsigned char* p = bytes + from;
    std::size_t left = size - from;
    for (; left >= 16; p += 16, left -= 16) {
        if (const unsigned mask = careMask16(p))
            return static_cast<std::size_t>(p - bytes) + lowestBit(mask);
    }
    // The last 1 to 15 bytes: two loads of 8 or of 4 bytes that may overlap, or byte by byte.
    if (left >= 8) return static_cast<std::size_t>(findInTail<careMask8>(p, left, 8) - bytes);
    if (left >= 4) return static_cast<std::size_t>(findInTail<careMask4>(p, left, 4) - bytes);
    return findOneByOne(bytes, static_cast<std::size_t>(p - bytes), size);
#else
    return findByteNeedingCareByWords(text, from);
#endif
}

}  // namespace tabulon::workbook
