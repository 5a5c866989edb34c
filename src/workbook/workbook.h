#pragma once
#include <memory>
#include <vector>

#include "workbook/read_notes.h"
#include "workbook/sheet.h"
#include "workbook/workbook_globals.h"

namespace varnex {

class TWorkbook {
public:
    TWorkbookGlobals Globals;
    // Left by the reader that filled the workbook; empty for a new one.
    TReadNotes Notes;

    int SheetCount() const { return static_cast<int>(FSheets.size()); }
    // 0-based sheet access.
    TSheet& Sheet(int index) { return *FSheets[index]; }
    const TSheet& Sheet(int index) const { return *FSheets[index]; }
    // Appends a sheet and its directory entry; returns its 0-based index.
    int AddSheet(std::unique_ptr<TSheet> sheet, const std::u16string& name);
    // Inserts at a 0-based position.
    void InsertSheet(int position, std::unique_ptr<TSheet> sheet, const std::u16string& name);
    bool IsEmpty() const { return FSheets.empty(); }
    void Clear();

private:
    std::vector<std::unique_ptr<TSheet>> FSheets;
};

}  // namespace varnex
