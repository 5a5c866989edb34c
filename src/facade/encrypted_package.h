#pragma once
// Encrypted .xlsx and .xlsm: the package inside a compound file, decrypted with the open password.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "facade/xls_file.h"
#include "io/stream.h"
#include "xls/crypt/package_decryptor.h"

namespace varnex {

// The package bytes of an encrypted compound file, decrypted with `password` (empty: the format's default
// password). Adapter error 52 when it does not fit, adapter error 4 for a damaged descriptor or package.
// maxSpinCount: the largest agile spin count accepted (the fuzz target asks for less than the format's bound).
std::vector<std::uint8_t> DecryptedPackage(TStream& stream, std::u16string_view password,
                                           std::uint32_t maxSpinCount = kMaxPackageSpinCount);

// Decrypts the compound file's EncryptedPackage with the file's open password, else with the format's
// default password, and reads the package into `file`. A password that does not fit raises adapter error 52,
// as an encrypted .xls does.
void ReadEncryptedPackage(TXlsFile& file, TStream& stream, const std::u16string& fileName);

}  // namespace varnex
