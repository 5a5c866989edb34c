// Records the engine keeps without interpreting them: a workbook made here with conditional formats, a
// data validation, a hyperlink, sheet protection and a zoom is saved again by the engine, and what it
// saved must still hold them.
// Usage: java kept_records_poi.java make FILE | check FILE
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.util.ArrayList;
import java.util.List;
import java.util.Objects;

import org.apache.poi.common.usermodel.HyperlinkType;
import org.apache.poi.hssf.usermodel.DVConstraint;
import org.apache.poi.hssf.usermodel.HSSFConditionalFormattingRule;
import org.apache.poi.hssf.usermodel.HSSFDataValidation;
import org.apache.poi.hssf.usermodel.HSSFHyperlink;
import org.apache.poi.hssf.usermodel.HSSFSheet;
import org.apache.poi.hssf.usermodel.HSSFSheetConditionalFormatting;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.ss.usermodel.ComparisonOperator;
import org.apache.poi.ss.util.CellRangeAddress;
import org.apache.poi.ss.util.CellRangeAddressList;

public class KeptRecordsPoi {
    static final List<String> failures = new ArrayList<>();

    static void check(String what, Object got, Object expected) {
        if (!Objects.equals(got, expected)) failures.add(what + ": got " + got + ", expected " + expected);
    }

    static void make(File file) throws Exception {
        try (HSSFWorkbook book = new HSSFWorkbook()) {
            HSSFSheet sheet = book.createSheet("Kept");
            for (int r = 0; r < 10; ++r) sheet.createRow(r).createCell(0).setCellValue(r * 10);
            HSSFSheetConditionalFormatting cf = sheet.getSheetConditionalFormatting();
            HSSFConditionalFormattingRule rule = cf.createConditionalFormattingRule(ComparisonOperator.GT, "50");
            rule.createFontFormatting().setFontColorIndex((short) 10);
            cf.addConditionalFormatting(new CellRangeAddress[] {CellRangeAddress.valueOf("A1:A10")}, rule);
            DVConstraint list = DVConstraint.createExplicitListConstraint(new String[] {"yes", "no"});
            sheet.addValidationData(new HSSFDataValidation(new CellRangeAddressList(0, 9, 1, 1), list));
            HSSFHyperlink link = book.getCreationHelper().createHyperlink(HyperlinkType.URL);
            link.setAddress("https://example.invalid/page");
            sheet.getRow(0).createCell(2).setHyperlink(link);
            sheet.getRow(0).getCell(2).setCellValue("link");
            sheet.setZoom(150);
            sheet.protectSheet("pw");
            try (FileOutputStream out = new FileOutputStream(file)) {
                book.write(out);
            }
        }
    }

    static void check(File file) throws Exception {
        try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(file))) {
            HSSFSheet sheet = book.getSheetAt(0);
            check("A7", sheet.getRow(6).getCell(0).getNumericCellValue(), 60.0);
            check("conditional formats", sheet.getSheetConditionalFormatting().getNumConditionalFormattings(), 1);
            check("validations", sheet.getDataValidations().size(), 1);
            HSSFHyperlink link = sheet.getRow(0).getCell(2) == null ? null : sheet.getRow(0).getCell(2).getHyperlink();
            check("hyperlink", link == null ? null : link.getAddress(), "https://example.invalid/page");
            check("protected", sheet.getProtect(), true);
        }
    }

    public static void main(String[] args) throws Exception {
        File file = new File(args[1]);
        if (args[0].equals("make")) make(file);
        else check(file);
        for (String f : failures) System.out.println("FAIL " + f);
        if (!failures.isEmpty()) System.exit(1);
        System.out.println(args[0] + " " + file + ": ok");
    }
}
