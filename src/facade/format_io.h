#pragma once
// The format readers and writers called with a facade: what each takes from it and gives back to it.
#include <chrono>
#include <string>

#include "facade/xls_file.h"
#include "io/stream.h"
#include "xlsx/write/xlsx_write_context.h"

namespace varnex {

// Reads a whole package into `file`. With checkSignature on, a stream that does not start like a ZIP
// archive is left alone and false returned, so that the caller can try the next format.
bool ReadPackage(TXlsFile& file, TStream& stream, bool checkSignature, const std::u16string& fileName = {});

// Reads an .xls compound file into `file`, with the file's open password. With automatic set, a stream that
// holds no workbook of this kind is left alone and false returned; otherwise that fails with adapter error
// NotXls. encoding: of the 8-bit texts of an older book, Default when the file decides.
bool ReadXlsFile(TXlsFile& file, TStream& stream, bool automatic, const std::u16string& fileName = {},
                 TTextEncoding encoding = TTextEncoding::Default);

// A complete package of the file's workbook written to out (the stream is not closed); the missing core
// and extended property records are made from the standard properties first and stay in the model.
void WriteXlsxPackage(TStream& out, TXlsFile& file, const TXlsxSaveOptions& options);

// Writes the complete .xls file to out. The container's summary information gets `now` as its times.
void WriteXlsWorkbook(TStream& out, const TXlsFile& file,
                      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace varnex
