// Reads arbitrary bytes as a whole .xls file; input that is no compound file is read as the bare
// records of a workbook stream (BIFF8, or BIFF5 and BIFF2 to BIFF4 by their first BOF), so that the
// record readers and the rewriting of older records get mutated bytes directly.
#include "base/errors.h"
#include "facade/format_io.h"
#include "facade/xls_file.h"
#include "xls/legacy/legacy_biff_reader.h"
#include "xls/read/xls_workbook_reader.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace varnex;
    static constexpr std::uint8_t kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    try {
        if (size >= 8 && std::memcmp(data, kCompound, 8) == 0) {
            TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
            TXlsFile file;
            if (ReadXlsFile(file, stream, true, u"fuzz.xls")) file.GetCellValue(1, 1);
        } else {
            biff8::TMemoryBiffSource source(std::span<const std::uint8_t>(data, size));
            const unsigned id = size >= 2 ? data[0] | (data[1] << 8) : 0;
            const unsigned version = size >= 6 ? data[4] | (data[5] << 8) : 0;
            if (id == 0x0809 && version == 0x0500) (void)legacy::ReadBiff5WorkbookStream(source, {});
            else if (id == 0x0009 || id == 0x0209 || id == 0x0409) (void)legacy::ReadBareBiffStream(source, {});
            else (void)biff8::ReadWorkbookStream(source);
        }
    } catch (const TEngineError&) {}
    return 0;
}
