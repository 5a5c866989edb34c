#include "xls/read/biff8_kept_records.h"

#include <algorithm>

#include "xls/biff8/biff8_records.h"

namespace varnex::biff8 {

namespace {

using namespace rid;

// Dropped on reading; 0x00ED, 0x01C2, 0x1060 and 0x1068 have no name here.
constexpr std::uint16_t kDropped[] = {XCT, CRN, DBCELL, 0x00ED, PHONETICPR, EXTSST, DSF, 0x01C2, INDEX, 0x1060, 0x1068};

constexpr std::uint16_t kGlobalsMadeAnew[] = {
    BOF,         EOF_,     CONTINUE,   INTERFACEHDR, MMS,          INTERFACEEND,
    WRITEACCESS, CODEPAGE, EXCEL9FILE, TABID,        FNGROUPCOUNT, WINDOWPROTECT,
    PROTECT,     PASSWORD, PROT4REV,   PROT4REVPASS, WINDOW1,      BACKUP,
    HIDEOBJ,     DATEMODE, PRECISION,  REFRESHALL,   BOOKBOOL,     FONT,
    FORMAT,      XF,       XFCRC,      XFEXT,        STYLE,        STYLEEXT,
    PALETTE,     USESELFS, BOUNDSHEET, COUNTRY,      SUPBOOK,      EXTERNSHEET,
    EXTERNNAME,  NAME,     SST,        TEMPLATE,     FILEPASS,     MSODRAWINGGROUP};

constexpr std::uint16_t kSheetMadeAnew[] = {
    BOF,         EOF_,         CONTINUE,       CALCMODE,   CALCCOUNT,   REFMODE,          ITERATION,    DELTA,
    SAVERECALC,  PRINTHEADERS, PRINTGRIDLINES, GRIDSET,    GUTS,        DEFAULTROWHEIGHT, WSBOOL,       HEADER,
    FOOTER,      HCENTER,      VCENTER,        LEFTMARGIN, RIGHTMARGIN, TOPMARGIN,        BOTTOMMARGIN, SETUP,
    DEFCOLWIDTH, COLINFO,      STANDARDWIDTH,  DIMENSIONS, ROW,         LABELSST,         RK,           NUMBER,
    BLANK,       MULBLANK,     MULRK,          BOOLERR,    LABEL,       RSTRING,          FORMULA,      STRING,
    ARRAY,       TABLE,        SHRFMLA,        WINDOW2,    PANE,        SELECTION,        MERGEDCELLS,  MSODRAWING,
    OBJ,         TXO};

template <std::size_t N>
bool Contains(const std::uint16_t (&ids)[N], std::uint16_t id)
{
    return std::find(ids, ids + N, id) != ids + N;
}

}  // namespace

bool KeepGlobalsRecord(std::uint16_t id) { return !Contains(kDropped, id) && !Contains(kGlobalsMadeAnew, id); }

bool KeepSheetRecord(std::uint16_t id)
{
    return id != NOTE && !Contains(kDropped, id) && !Contains(kSheetMadeAnew, id);
}

}  // namespace varnex::biff8
