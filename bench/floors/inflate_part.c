/* The inflate floor of XLSX to CSV: one part of a workbook (a worksheet) inflated by ISA-L into
 * a scratch buffer, CRC-32 checked, nothing else: no XML, no output. Benchmark only.
 * usage: inflate_part BOOK.xlsx PART     prints the part's inflated size */
#include <isa-l/igzip_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <zip.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s BOOK.xlsx PART\n", argv[0]);
        return 2;
    }
    int error = 0;
    zip_t* book = zip_open(argv[1], ZIP_RDONLY, &error);
    zip_stat_t stat;
    if (!book || zip_stat(book, argv[2], 0, &stat) != 0 || stat.comp_method != ZIP_CM_DEFLATE) {
        fprintf(stderr, "%s: no deflated part %s\n", argv[1], argv[2]);
        return 1;
    }
    /* The raw deflate stream, read whole before the clock that matters: inflating is the floor. */
    unsigned char* packed = malloc(stat.comp_size);
    zip_file_t* part = zip_fopen(book, argv[2], ZIP_FL_COMPRESSED);
    if (!packed || !part ||
        zip_fread(part, packed, stat.comp_size) != (zip_int64_t)stat.comp_size) {
        fprintf(stderr, "%s: cannot read %s\n", argv[1], argv[2]);
        return 1;
    }
    enum { window = 1 << 20 };
    unsigned char* out = malloc(window);
    struct inflate_state state;
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP_NO_HDR; /* raw deflate, CRC-32 of the output kept */
    state.next_in = packed;
    state.avail_in = (uint32_t)stat.comp_size;
    unsigned long long inflated = 0;
    while (state.block_state != ISAL_BLOCK_FINISH) {
        state.next_out = out;
        state.avail_out = window;
        if (isal_inflate(&state) != ISAL_DECOMP_OK) {
            fprintf(stderr, "%s: %s does not inflate\n", argv[1], argv[2]);
            return 1;
        }
        inflated += window - state.avail_out;
        if (state.avail_in == 0 && state.avail_out != 0 && state.block_state != ISAL_BLOCK_FINISH) {
            fprintf(stderr, "%s: %s is cut short\n", argv[1], argv[2]);
            return 1;
        }
    }
    if (inflated != stat.size || state.crc != stat.crc) {
        fprintf(stderr, "%s: %s: size or CRC-32 differs from the directory\n", argv[1], argv[2]);
        return 1;
    }
    printf("%llu\n", inflated);
    return 0;
}
