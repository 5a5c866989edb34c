#pragma once
// Recognises what a file holds by its first bytes: the one input probe of the automatic open and of the
// programs that must tell a workbook from other input (a converter reading a pipe, say).
#include <string>

#include "io/stream.h"
#include "workbook/workbook_format.h"

namespace varnex {

enum class TCompoundContent { NotCompound, Workbook, EncryptedPackage, Other };

// Whether the stream is a compound file and what it holds; the stream is left at its start.
TCompoundContent ProbeCompoundFile(TStream& stream);

// Whether the stream starts with the BOF record of a bare BIFF2 to BIFF4 worksheet.
bool IsBareBiffStream(TStream& stream);

enum class TInputKind {
    Empty,          // no bytes at all
    Compound,       // a compound file (ProbeCompoundFile says what it holds)
    BareBiff,       // a bare BIFF2 to BIFF4 worksheet
    Package,        // a ZIP archive: an .xlsx or .xlsm package, or something else zipped
    Html,           // an HTML page
    DelimitedText,  // text whose first line holds a delimiter
    Unknown,        // none of these: a picture, text without a table
};

struct TInputProbe {
    TInputKind Kind = TInputKind::Unknown;
    char16_t Delimiter = u'\t';                       // of delimited text
    TTextEncoding Encoding = TTextEncoding::Default;  // of delimited text: Latin1 when it is not UTF-8
};

// Looks at up to the first 64 KiB of the stream, which is left at its start. `fileName` only orders
// the delimiters tried: a ".csv" name tries comma first, others tab.
TInputProbe ProbeInput(TStream& stream, const std::u16string& fileName);

}  // namespace varnex
