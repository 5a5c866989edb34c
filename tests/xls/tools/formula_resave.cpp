// Opens a workbook (.xlsx or .xls) and saves it as another (the extension of the target picks the format);
// prints how many formulas were saved as their values.
#include <cstdio>

#include "base/errors.h"
#include "facade/xls_file.h"

using namespace varnex;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    try {
        TXlsFile file;
        file.SetAllowOverwritingFiles(true);
        file.Open(FromUtf8(argv[1]));
        file.Save(FromUtf8(argv[2]));
        std::printf("%llu\n", static_cast<unsigned long long>(file.FormulasSavedAsValues()));
    } catch (const TEngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
