/* The deflate floors of CSV to XLSX: one file (a worksheet's XML) held in memory and deflated
 * in one stream, by ISA-L at level 1 or by zlib at level 6 (libxlsxwriter's), into a scratch
 * buffer that is never written out. Benchmark only.
 * usage: deflate_file isal1|zlib6 FILE     prints the compressed size */
#include <isa-l/igzip_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

/* Size of one output chunk, 1 MiB. Both loops reuse the same buffer, overwriting a chunk once its
   size is counted. */
enum { window = 1 << 20 };

/* Returns the compressed size, or 0 on failure. The two cannot be confused, as even empty input
   gives a non-empty deflate stream. */
static unsigned long long deflate_isal1(unsigned char* text, size_t size, unsigned char* out) {
    struct isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = 1;
    /* ISA-L has the caller supply the work buffer that level 1 needs. */
    stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream.level_buf = malloc(stream.level_buf_size);
    stream.next_in = text;
    stream.avail_in = (uint32_t)size;
    /* No more input follows, and without this mark the stream would not reach ZSTATE_END, which
       ends the loop. */
    stream.end_of_stream = 1;
    stream.flush = NO_FLUSH;
    unsigned long long packed = 0;
    do {
        stream.next_out = out;
        stream.avail_out = window;
        if (isal_deflate(&stream) != COMP_OK) return 0;
        /* avail_out is the space left unused: with 1000 bytes left of 1048576, 1047576 are added. */
        packed += window - stream.avail_out;
    } while (stream.internal_state.state != ZSTATE_END);
    free(stream.level_buf);
    return packed;
}

static unsigned long long deflate_zlib6(unsigned char* text, size_t size, unsigned char* out) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    /* Negative window bits select raw deflate, with no zlib header or checksum to add to the
       count. */
    if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    stream.next_in = text;
    stream.avail_in = (uInt)size;
    unsigned long long packed = 0;
    int status;
    do {
        stream.next_out = out;
        stream.avail_out = window;
        /* Any status but Z_STREAM_END or Z_STREAM_ERROR means that another round with a fresh
           output chunk is needed. */
        status = deflate(&stream, Z_FINISH);
        if (status == Z_STREAM_ERROR) return 0;
        packed += window - stream.avail_out;
    } while (status != Z_STREAM_END);
    deflateEnd(&stream);
    return packed;
}

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "isal1") != 0 && strcmp(argv[1], "zlib6") != 0)) {
        fprintf(stderr, "usage: %s isal1|zlib6 FILE\n", argv[0]);
        return 2;
    }
    FILE* in = fopen(argv[2], "rb");
    if (!in) {
        perror(argv[2]);
        return 1;
    }
    fseek(in, 0, SEEK_END);
    long size = ftell(in);
    fseek(in, 0, SEEK_SET);
    /* The extra byte keeps the request above zero for an empty file, where malloc(0) may return
       null and look like a failure. */
    unsigned char* text = malloc((size_t)size + 1);
    unsigned char* out = malloc(window);
    if (!text || !out || fread(text, 1, (size_t)size, in) != (size_t)size) {
        fprintf(stderr, "%s: cannot read\n", argv[2]);
        return 1;
    }
    fclose(in);
    unsigned long long packed = strcmp(argv[1], "isal1") == 0
                                    ? deflate_isal1(text, (size_t)size, out)
                                    : deflate_zlib6(text, (size_t)size, out);
    if (packed == 0) {
        fprintf(stderr, "%s: deflate failed\n", argv[2]);
        return 1;
    }
    printf("%llu\n", packed);
    return 0;
}
