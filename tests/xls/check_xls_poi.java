// Opens the sample .xls workbooks with Apache POI (HSSF) and checks values, fonts, fill colours,
// rich text runs, header/footer, merged cells, print titles and the long shared strings.
import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

import org.apache.poi.hssf.usermodel.HSSFCell;
import org.apache.poi.hssf.usermodel.HSSFCellStyle;
import org.apache.poi.hssf.usermodel.HSSFFont;
import org.apache.poi.hssf.usermodel.HSSFPalette;
import org.apache.poi.hssf.usermodel.HSSFRichTextString;
import org.apache.poi.hssf.usermodel.HSSFSheet;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.hssf.util.HSSFColor;
import org.apache.poi.ss.usermodel.CellType;
import org.apache.poi.ss.util.CellRangeAddress;

public class CheckXlsPoi {
    static final List<String> failures = new ArrayList<>();

    static void check(String what, Object got, Object expected) {
        if (!Objects.equals(got, expected)) failures.add(what + ": got " + got + ", expected " + expected);
    }

    static String rgb(HSSFWorkbook book, short index) {
        HSSFColor color = book.getCustomPalette().getColor(index);
        if (color == null) return "none";
        short[] t = color.getTriplet();
        return String.format("%02X%02X%02X", t[0], t[1], t[2]);
    }

    static HSSFCell cell(HSSFSheet sheet, int r, int c) { return sheet.getRow(r).getCell(c); }

    static void checkBasic(File folder) throws Exception {
        try (HSSFWorkbook book = new HSSFWorkbook(new java.io.FileInputStream(new File(folder, "basic.xls")))) {
            check("sheets", book.getNumberOfSheets(), 2);
            check("sheet name", book.getSheetName(1), "Second \u00dcbersicht");
            HSSFSheet sheet = book.getSheetAt(0);
            check("A1", cell(sheet, 0, 0).getStringCellValue(), "Name");
            check("B2", cell(sheet, 1, 1).getNumericCellValue(), 42.0);
            check("B3", cell(sheet, 2, 1).getNumericCellValue(), -3.25);
            check("C3", cell(sheet, 2, 2).getBooleanCellValue(), true);
            check("C4 error", cell(sheet, 3, 2).getCellType(), CellType.ERROR);
            check("B5", cell(sheet, 4, 1).getNumericCellValue(), 0.3);
            check("B6", cell(sheet, 5, 1).getNumericCellValue(), 12345678901.0);
            check("B7", cell(sheet, 6, 1).getNumericCellValue(), 1.0 / 3);
            check("H7", cell(sheet, 6, 7).getNumericCellValue(), 80.0);
            check("A4", cell(sheet, 3, 0).getStringCellValue(), "l\u00ednea\nnueva \u20ac");

            HSSFCellStyle header = cell(sheet, 0, 0).getCellStyle();
            HSSFFont headerFont = header.getFont(book);
            check("header font", headerFont.getFontName(), "Verdana");
            check("header bold", headerFont.getBold(), true);
            check("header size", (int) headerFont.getFontHeight(), 240);
            check("header font colour", rgb(book, headerFont.getColor()), "FFFFFF");
            check("header fill", rgb(book, header.getFillForegroundColor()), "1F497D");
            HSSFCellStyle wrap = cell(sheet, 1, 2).getCellStyle();
            check("wrap", wrap.getWrapText(), true);
            check("green fill", rgb(book, wrap.getFillForegroundColor()), "CCFFCC");
            check("italic", wrap.getFont(book).getItalic(), true);
            check("peach fill", rgb(book, cell(sheet, 7, 0).getCellStyle().getFillForegroundColor()), "FFCC99");

            HSSFRichTextString rich = cell(sheet, 4, 0).getRichStringCellValue();
            check("rich text", rich.getString(), "normal bold blue");
            check("runs", rich.numFormattingRuns(), 2);
            if (rich.numFormattingRuns() == 2) {
                check("run 1 start", rich.getIndexOfFormattingRun(0), 7);
                check("run 2 start", rich.getIndexOfFormattingRun(1), 12);
                check("run 1 bold", book.getFontAt(rich.getFontOfFormattingRun(0)).getBold(), true);
                check("run 2 blue", rgb(book, book.getFontAt(rich.getFontOfFormattingRun(1)).getColor()), "0000FF");
            }
            check("merged count", sheet.getNumMergedRegions(), 1);
            check("merged", sheet.getMergedRegion(0).formatAsString(), "E1:F2");
            check("header text", sheet.getHeader().getCenter(), "Centre &P");
            check("footer text", sheet.getFooter().getCenter(), "Page &P of &N");
            check("landscape", sheet.getPrintSetup().getLandscape(), true);
            CellRangeAddress rows = sheet.getRepeatingRows();
            check("print title rows", rows == null ? null : rows.formatAsString(), "1:1");
            CellRangeAddress cols = sheet.getRepeatingColumns();
            check("print title columns", cols == null ? null : cols.formatAsString(), "A:A");
            check("column width", sheet.getColumnWidth(0), 3657);
            check("row height", (int) sheet.getRow(1).getHeight(), 600);
        }
    }

    static void checkStrings(File folder) throws Exception {
        try (HSSFWorkbook book = new HSSFWorkbook(new java.io.FileInputStream(new File(folder, "strings.xls")))) {
            HSSFSheet sheet = book.getSheetAt(0);
            check("last row", sheet.getLastRowNum(), 34999);
            check("row 35000", cell(sheet, 34999, 0).getStringCellValue(), "Row 35000");
            check("repeat", cell(sheet, 1999, 1).getStringCellValue(), "Repeat 0");
            check("long", cell(sheet, 0, 2).getStringCellValue(), "x".repeat(20000));
            check("mixed", cell(sheet, 1, 2).getStringCellValue(), "a".repeat(9000) + "\u0416".repeat(9000) + "end");
            check("longest", cell(sheet, 3, 2).getStringCellValue().length(), 32767);
        }
    }

    public static void main(String[] args) throws Exception {
        File folder = new File(args[0]);
        try {
            checkBasic(folder);
            checkStrings(folder);
            new HSSFWorkbook(new java.io.FileInputStream(new File(folder, "empty.xls"))).close();
        } catch (Exception e) {
            failures.add("reader exception: " + e);
        }
        if (!failures.isEmpty()) {
            failures.forEach(System.out::println);
            System.exit(1);
        }
        System.out.println("POI read every sample as expected");
    }
}
