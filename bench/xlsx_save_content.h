#pragma once
// The content of the save benchmark, shared by our writer and the peer program (plain C).
// 100,000 rows by 10 columns; a third of the strings repeat from a pool of 500; every fifth cell is
// a rich string of "Record ", a bold red middle and " end"; each cell has one of 30 formats
// (5 font colours x 3 fills x 2 border styles, borders on all four sides).
#include <stdio.h>

static const unsigned kSaveFontColors[5] = {0x000000, 0xC00000, 0x0070C0, 0x00B050, 0x7030A0};
static const unsigned kSaveFills[3] = {0xFFFFFF, 0xFFF2CC, 0xDDEBF7};
static const unsigned kSaveBorderColor = 0xBFBFBF;

/* Format number 0..29 of a cell (1-based row and column). */
static inline int SaveFormatOf(unsigned long row, unsigned long col)
{
    return (int)(((row + col) % 5) * 6 + (row % 3) * 2 + (col % 2));
}

/* Text of a cell (0-based cell number); returns 1 when the cell is a rich string, whose bold red
   part then starts at character 7 and ends where the text ends, followed by " end". */
static inline int SaveCellText(char* out, size_t size, unsigned long cell)
{
    if (cell % 3 == 0) snprintf(out, size, "Repeated value %lu", (cell / 3) % 500);
    else snprintf(out, size, "Record %lu changed field", cell);
    return cell % 5 == 1;
}
