// Reads arbitrary bytes as an encrypted package (a compound file with EncryptionInfo and EncryptedPackage),
// decrypts it with the default password and reads what comes out as a package.
#include "base/errors.h"
#include "facade/encrypted_package.h"
#include "facade/format_io.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace varnex;
    try {
        TMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
        // A spin count is bounded by the format, but ten million rounds outlast a fuzzer's patience.
        TMemoryStream package(DecryptedPackage(stream, {}, 1000));
        TXlsFile file(1, false);
        if (ReadPackage(file, package, true, u"fuzz.xlsx")) file.GetCellValue(1, 1);
    } catch (const TEngineError&) {}
    return 0;
}
