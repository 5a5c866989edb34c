#pragma once
// FONT, FORMAT, STYLE and PALETTE records of the workbook globals.
#include "xls/biff8/biff8_save_data.h"

namespace varnex::biff8 {

void WriteFontRecord(IDataStream& out, const TSaveData& data, const TFontRecord& font);
void WriteFontRecords(IDataStream& out, const TSaveData& data);
// Fails when a format number is above 382.
void WriteFormatRecords(IDataStream& out, const TSaveData& data);
void WriteStyleRecords(IDataStream& out, const TSaveData& data);
// Only when the workbook changed its palette.
void WritePaletteRecord(IDataStream& out, const TSaveData& data);

}  // namespace varnex::biff8
