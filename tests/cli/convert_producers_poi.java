// Apache POI for the converter check: "make DIR" writes poi.xls (HSSF) with styles,
// rich text, merges, sizes, hidden rows, columns and sheets, formulas and properties; "props FILE..."
// prints the document properties of .xls files, one JSON object a line, as POI's HPSF reads them;
// "odd DIR" writes poi_odd.xls (print settings, thousands of styles, a protected sheet); "encrypt PASSWORD IN
// OUT" encrypts the package IN into the compound file OUT (the standard kind).
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.InputStream;
import java.io.OutputStream;
import org.apache.poi.hpsf.DocumentSummaryInformation;
import org.apache.poi.hpsf.HPSFPropertiesOnlyDocument;
import org.apache.poi.hpsf.SummaryInformation;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.poifs.crypt.EncryptionInfo;
import org.apache.poi.poifs.crypt.EncryptionMode;
import org.apache.poi.poifs.crypt.Encryptor;
import org.apache.poi.poifs.filesystem.POIFSFileSystem;
import org.apache.poi.ss.usermodel.*;
import org.apache.poi.ss.util.CellRangeAddress;

public class convert_producers_poi {
    static void fill(Workbook wb) {
        CreationHelper helper = wb.getCreationHelper();
        Font bold = wb.createFont();
        bold.setBold(true);
        bold.setFontName("Times New Roman");
        bold.setFontHeightInPoints((short) 14);
        Font italic = wb.createFont();
        italic.setItalic(true);
        CellStyle title = wb.createCellStyle();
        title.setFont(bold);
        title.setWrapText(true);
        CellStyle money = wb.createCellStyle();
        money.setDataFormat(helper.createDataFormat().getFormat("#,##0.00"));

        Sheet data = wb.createSheet("POI data");
        Row head = data.createRow(0);
        Cell t = head.createCell(0);
        t.setCellValue("Title");
        t.setCellStyle(title);
        head.createCell(1).setCellValue("Amount");
        for (int r = 1; r <= 40; r++) {
            Row row = data.createRow(r);
            row.createCell(0).setCellValue("Item " + r + " \u00e9");
            Cell amount = row.createCell(1);
            amount.setCellValue(r * 12.5);
            amount.setCellStyle(money);
            row.createCell(2).setCellValue(r % 2 == 0);
            row.createCell(3).setCellFormula("B" + (r + 1) + "*2");
        }
        RichTextString rich = helper.createRichTextString("plain italic");
        rich.applyFont(6, 12, italic);
        data.createRow(41).createCell(0).setCellValue(rich);
        data.getRow(41).createCell(1).setCellFormula("SUM(B2:B41)");
        data.getRow(41).createCell(2).setCellFormula("\"total \"&TEXT(B42,\"0\")");
        data.addMergedRegion(new CellRangeAddress(43, 44, 0, 2));
        data.createRow(43).createCell(0).setCellValue("merged");
        data.setColumnWidth(0, 6000);
        data.getRow(2).setHeightInPoints(30);
        data.getRow(5).setZeroHeight(true);
        data.setColumnHidden(4, true);
        data.setRepeatingRows(CellRangeAddress.valueOf("1:1"));

        Sheet other = wb.createSheet("Other");
        other.createRow(0).createCell(0).setCellValue("second sheet");
        other.getRow(0).createCell(1).setCellFormula("'POI data'!B2+1");
        Sheet hidden = wb.createSheet("Hidden");
        hidden.createRow(0).createCell(0).setCellValue("hidden sheet");
        wb.setSheetHidden(2, true);
        helper.createFormulaEvaluator().evaluateAll();
    }

    static void make(File dir) throws Exception {
        try (HSSFWorkbook wb = new HSSFWorkbook(); OutputStream out = new FileOutputStream(new File(dir, "poi.xls"))) {
            fill(wb);
            wb.createInformationProperties();
            SummaryInformation si = wb.getSummaryInformation();
            si.setTitle("POI title");
            si.setSubject("POI subject");
            si.setAuthor("POI author");
            si.setKeywords("poi; hssf");
            si.setComments("line one\nline two");
            DocumentSummaryInformation dsi = wb.getDocumentSummaryInformation();
            dsi.setCompany("POI company");
            dsi.setManager("POI manager");
            dsi.setCategory("POI category");
            wb.write(out);
        }
    }

    static void odd(File dir) throws Exception {
        try (HSSFWorkbook wb = new HSSFWorkbook(); OutputStream out = new FileOutputStream(new File(dir, "poi_odd.xls"))) {
            Sheet sheet = wb.createSheet("Odd print");
            PrintSetup print = sheet.getPrintSetup();
            print.setLandscape(true);
            print.setPaperSize(PrintSetup.A3_PAPERSIZE);
            print.setFitWidth((short) 1);
            print.setFitHeight((short) 0);
            print.setHResolution((short) -4);
            print.setVResolution((short) 1200);
            sheet.setAutobreaks(true);
            sheet.setMargin(Sheet.LeftMargin, 0.1);
            sheet.setMargin(Sheet.TopMargin, 3.5);
            DataFormat formats = wb.createDataFormat();
            // Thousands of styles, each with its own number format, and a font every tenth.
            Font font = null;
            for (int r = 0; r < 3000; r++) {
                if (r % 10 == 0) {
                    font = wb.createFont();
                    font.setFontHeightInPoints((short) (8 + r / 10 % 20));
                    font.setBold(r % 20 == 0);
                }
                CellStyle style = wb.createCellStyle();
                style.setDataFormat(formats.getFormat("0." + "0".repeat(r % 9 + 1) + "\" n" + r + "\""));
                style.setFont(font);
                Cell cell = sheet.createRow(r).createCell(0);
                cell.setCellValue(r + 0.5);
                cell.setCellStyle(style);
                sheet.getRow(r).createCell(1).setCellValue("row " + r);
            }
            sheet.protectSheet("sheet password");
            Sheet open = wb.createSheet("Open");
            open.createRow(0).createCell(0).setCellValue("not protected");
            wb.write(out);
        }
    }

    static void encrypt(String password, String in, String out) throws Exception {
        try (POIFSFileSystem fs = new POIFSFileSystem()) {
            Encryptor encryptor = new EncryptionInfo(EncryptionMode.standard).getEncryptor();
            encryptor.confirmPassword(password);
            try (InputStream source = new FileInputStream(in); OutputStream data = encryptor.getDataStream(fs)) {
                source.transferTo(data);
            }
            try (OutputStream target = new FileOutputStream(out)) {
                fs.writeFilesystem(target);
            }
        }
    }

    static String json(String s) {
        if (s == null) return "null";
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c == '\n') b.append("\\n");
            else if (c == '\r') b.append("\\r");
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }

    static void props(String path) throws Exception {
        try (POIFSFileSystem fs = new POIFSFileSystem(new File(path), true)) {
            HPSFPropertiesOnlyDocument doc = new HPSFPropertiesOnlyDocument(fs);
            SummaryInformation si = doc.getSummaryInformation();
            DocumentSummaryInformation dsi = doc.getDocumentSummaryInformation();
            StringBuilder b = new StringBuilder("{\"file\": " + json(path));
            if (si != null) {
                b.append(", \"title\": ").append(json(si.getTitle()));
                b.append(", \"subject\": ").append(json(si.getSubject()));
                b.append(", \"author\": ").append(json(si.getAuthor()));
                b.append(", \"keywords\": ").append(json(si.getKeywords()));
                b.append(", \"comments\": ").append(json(si.getComments()));
                b.append(", \"lastAuthor\": ").append(json(si.getLastAuthor()));
            }
            if (dsi != null) {
                b.append(", \"category\": ").append(json(dsi.getCategory()));
                b.append(", \"company\": ").append(json(dsi.getCompany()));
                b.append(", \"manager\": ").append(json(dsi.getManager()));
            }
            System.out.println(b.append('}'));
        }
    }

    public static void main(String[] args) throws Exception {
        if (args[0].equals("make")) make(new File(args[1]));
        else if (args[0].equals("odd")) odd(new File(args[1]));
        else if (args[0].equals("encrypt")) encrypt(args[1], args[2], args[3]);
        else for (int i = 1; i < args.length; i++) props(args[i]);
    }
}
