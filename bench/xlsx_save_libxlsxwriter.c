/* Writes the same content as bench_xlsx_save with libxlsxwriter, for the side-by-side comparison.
   Usage: bench_xlsx_save_libxlsxwriter [rows] [output.xlsx] */
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <xlsxwriter.h>

#include "xlsx_save_content.h"

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static double CpuSeconds(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

int main(int argc, char** argv)
{
    unsigned long rows = argc > 1 ? strtoul(argv[1], NULL, 10) : 100000;
    const char* path = argc > 2 ? argv[2] : "/tmp/bench_xlsx_save_peer.xlsx";
    double start = Now();
    lxw_workbook* wb = workbook_new(path);
    lxw_worksheet* ws = workbook_add_worksheet(wb, NULL);
    lxw_format* formats[30];
    for (int i = 0; i < 30; ++i) {
        lxw_format* f = workbook_add_format(wb);
        format_set_font_name(f, "Arial");
        format_set_font_size(f, 10);
        format_set_font_color(f, kSaveFontColors[i / 6]);
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_fg_color(f, kSaveFills[(i / 2) % 3]);
        format_set_border(f, (i % 2) ? LXW_BORDER_THIN : LXW_BORDER_HAIR);
        format_set_border_color(f, kSaveBorderColor);
        formats[i] = f;
    }
    lxw_format* boldRed = workbook_add_format(wb);
    format_set_bold(boldRed);
    format_set_font_color(boldRed, 0xFF0000);
    char text[64];
    for (unsigned long r = 1; r <= rows; ++r) {
        for (unsigned long c = 1; c <= 10; ++c) {
            unsigned long cell = (r - 1) * 10 + (c - 1);
            lxw_format* f = formats[SaveFormatOf(r, c)];
            if (SaveCellText(text, sizeof text, cell)) {
                lxw_rich_string_tuple head = {NULL, "Record "};
                lxw_rich_string_tuple middle = {boldRed, text + 7};
                lxw_rich_string_tuple tail = {NULL, " end"};
                lxw_rich_string_tuple* parts[] = {&head, &middle, &tail, NULL};
                worksheet_write_rich_string(ws, (lxw_row_t)(r - 1), (lxw_col_t)(c - 1), parts, f);
            } else {
                worksheet_write_string(ws, (lxw_row_t)(r - 1), (lxw_col_t)(c - 1), text, f);
            }
        }
    }
    lxw_error rc = workbook_close(wb);
    printf("peer_seconds: %.3f\n", Now() - start);
    printf("peer_cpu_seconds: %.3f\n", CpuSeconds());
    return rc == LXW_NO_ERROR ? 0 : 1;
}
