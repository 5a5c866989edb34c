// Opens a workbook and saves it again under another name, in the format of that name.
// Usage: xls_resave IN OUT
#include "base/utf.h"
#include "facade/xls_file.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT\n", argv[0]);
        return 2;
    }
    try {
        varnex::TXlsFile file(1, true);
        file.Open(varnex::FromUtf8(argv[1]));
        file.Save(varnex::FromUtf8(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
