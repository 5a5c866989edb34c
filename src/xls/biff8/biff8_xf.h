#pragma once
// XF records: the order BIFF8 wants (sixteen fixed XFs first), their 20 data bytes, XFCRC and XFEXT.
#include <array>
#include <cstdint>
#include <span>

#include "xls/biff8/biff8_save_data.h"

namespace varnex::biff8 {

using TXFBytes = std::array<std::uint8_t, 20>;

// Fills XFOrder, StyleMap and MadeUpLevelXFs. A style XF claimed by two level styles fails.
void BuildXFOrder(TSaveData& data);
// Data bytes of a style or cell XF record.
TXFBytes XFData(const TSaveData& data, const TXFRecord& xf, bool needsExt);
// Data bytes of a level XF the writer had to make up.
TXFBytes MadeUpLevelXFData();
bool NeedsXFExt(const TSaveData& data, const TXFRecord& xf);
// Checksum of the XF data bytes, as XFCRC holds it.
std::uint32_t XFChecksum(std::span<const TXFBytes> records);

// XF records in writing order, then XFCRC and the XFEXT records when any XF needs one.
void WriteXFRecords(IDataStream& out, const TSaveData& data);

}  // namespace varnex::biff8
