/* The floor for CSV to XLSX on libxlsxwriter: one UTF-8 CSV file (comma, double quotes) read
 * whole into memory and written as text cells in constant_memory mode, with no decoding, no
 * checks and no folder walk. Benchmark only.
 * usage: bare_libxlsxwriter IN.csv OUT.xlsx */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    FILE* in = fopen(argv[1], "rb");
    if (!in) return 1;
    fseek(in, 0, SEEK_END);
    long size = ftell(in);
    fseek(in, 0, SEEK_SET);
    char* text = malloc((size_t)size + 1);
    char* field = malloc((size_t)size + 1);
    if (!text || !field || fread(text, 1, (size_t)size, in) != (size_t)size) return 1;
    fclose(in);

    lxw_workbook_options options = {.constant_memory = LXW_TRUE};
    lxw_workbook* workbook = workbook_new_opt(argv[2], &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, NULL);
    lxw_row_t row = 0;
    lxw_col_t col = 0;
    long i = 0;
    while (i < size) {
        size_t length = 0;
        if (text[i] == '"') {
            for (++i; i < size; ++i) {
                if (text[i] == '"') {
                    if (i + 1 < size && text[i + 1] == '"') {
                        field[length++] = '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field[length++] = text[i];
                }
            }
        }
        while (i < size && text[i] != ',' && text[i] != '\n') field[length++] = text[i++];
        field[length] = '\0';
        if (length > 0) worksheet_write_string(sheet, row, col, field, NULL);
        if (i < size && text[i] == ',') {
            ++col;
        } else {
            ++row;
            col = 0;
        }
        ++i;
    }
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
