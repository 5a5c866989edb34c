#pragma once
// Record identifiers of the BIFF formats, named as [MS-XLS] names the records: the one list every .xls
// reader and writer uses.
#include <cstdint>

namespace varnex::biff8 {

namespace rid {
inline constexpr std::uint16_t BOF = 0x0809, EOF_ = 0x000A, INTERFACEHDR = 0x00E1, MMS = 0x00C1, INTERFACEEND = 0x00E2,
                               WRITEACCESS = 0x005C, CODEPAGE = 0x0042, DSF = 0x0161, EXCEL9FILE = 0x01C0,
                               TABID = 0x013D, FNGROUPCOUNT = 0x009C, WINDOWPROTECT = 0x0019, PROTECT = 0x0012,
                               PASSWORD = 0x0013, PROT4REV = 0x01AF, PROT4REVPASS = 0x01BC, WINDOW1 = 0x003D,
                               BACKUP = 0x0040, HIDEOBJ = 0x008D, DATEMODE = 0x0022, PRECISION = 0x000E,
                               REFRESHALL = 0x01B7, BOOKBOOL = 0x00DA, FONT = 0x0031, FORMAT = 0x041E, XF = 0x00E0,
                               XFCRC = 0x087C, XFEXT = 0x087D, STYLE = 0x0293, PALETTE = 0x0092, USESELFS = 0x0160,
                               BOUNDSHEET = 0x0085, COUNTRY = 0x008C, SUPBOOK = 0x01AE, EXTERNSHEET = 0x0017,
                               NAME = 0x0018, SST = 0x00FC, CONTINUE = 0x003C, EXTSST = 0x00FF, TEMPLATE = 0x0060;
inline constexpr std::uint16_t CALCMODE = 0x000D, CALCCOUNT = 0x000C, REFMODE = 0x000F, ITERATION = 0x0011,
                               DELTA = 0x0010, SAVERECALC = 0x005F, PRINTHEADERS = 0x002A, PRINTGRIDLINES = 0x002B,
                               GRIDSET = 0x0082, GUTS = 0x0080, DEFAULTROWHEIGHT = 0x0225, WSBOOL = 0x0081,
                               HEADER = 0x0014, FOOTER = 0x0015, HCENTER = 0x0083, VCENTER = 0x0084,
                               LEFTMARGIN = 0x0026, RIGHTMARGIN = 0x0027, TOPMARGIN = 0x0028, BOTTOMMARGIN = 0x0029,
                               SETUP = 0x00A1, DEFCOLWIDTH = 0x0055, COLINFO = 0x007D, STANDARDWIDTH = 0x0099,
                               DIMENSIONS = 0x0200, ROW = 0x0208, LABELSST = 0x00FD, RK = 0x027E, NUMBER = 0x0203,
                               BLANK = 0x0201, MULBLANK = 0x00BE, MULRK = 0x00BD, BOOLERR = 0x0205, WINDOW2 = 0x023E,
                               PANE = 0x0041, SELECTION = 0x001D, MERGEDCELLS = 0x00E5, FORMULA = 0x0006,
                               STRING = 0x0207, LABEL = 0x0204, AUTOFILTERINFO = 0x009D;
// Records the writer makes only in some workbooks, and records the reader drops or never keeps.
inline constexpr std::uint16_t STYLEEXT = 0x0892, EXTERNNAME = 0x0023, FILEPASS = 0x002F, MSODRAWINGGROUP = 0x00EB,
                               RSTRING = 0x00D6, ARRAY = 0x0221, TABLE = 0x0236, SHRFMLA = 0x04BC, MSODRAWING = 0x00EC,
                               OBJ = 0x005D, TXO = 0x01B6, NOTE = 0x001C, XCT = 0x0059, CRN = 0x005A, DBCELL = 0x00D7,
                               PHONETICPR = 0x00EF, INDEX = 0x020B, HLINK = 0x01B8, SCREENTIP = 0x0800,
                               USREXCL = 0x0194, FILELOCK = 0x0195, RRDINFO = 0x0196, RRDHEAD = 0x0138;
// Records a sheet holds between its window settings and its links, kept as they were read.
inline constexpr std::uint16_t SCL = 0x00A0, PLV = 0x088B, LRNG = 0x015F, CONDFMT = 0x01B0, CF = 0x01B1,
                               CONDFMT12 = 0x0879, CF12 = 0x087A, CFEX = 0x087B;
// Continuations of a record whose data passes one record's length.
inline constexpr std::uint16_t CONTINUEBIGNAME = 0x043C, CONTINUEFRT = 0x0812, CONTINUEFRT11 = 0x0875,
                               CONTINUEFRT12 = 0x087F, CRTMLFRTCONTINUE = 0x089F;

// BIFF2 to BIFF4 forms of the records that BIFF5 and later changed; the others keep their ids.
namespace early {
inline constexpr std::uint16_t BLANK2 = 0x0001, INTEGER = 0x0002, NUMBER2 = 0x0003, LABEL2 = 0x0004, BOOLERR2 = 0x0005,
                               STRING2 = 0x0007, ROW2 = 0x0008, BOF2 = 0x0009, FORMAT2 = 0x001E, XF2 = 0x0043,
                               IXFE = 0x0044, BOF3 = 0x0209, FONT3 = 0x0231, XF3 = 0x0243, FORMULA3 = 0x0206,
                               BOF4 = 0x0409, FORMULA4 = 0x0406, XF4 = 0x0443;
}  // namespace early
}  // namespace rid

}  // namespace varnex::biff8
