// Prints the links of the first sheet of an .xls workbook, one "cell<TAB>kind<TAB>address" line each.
// Usage: java hyperlinks_poi.java FILE
import java.io.File;

import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.ss.usermodel.Hyperlink;
import org.apache.poi.ss.util.CellReference;

public class HyperlinksPoi {
    public static void main(String[] args) throws Exception {
        try (HSSFWorkbook book = new HSSFWorkbook(new java.io.FileInputStream(new File(args[0])))) {
            for (Hyperlink link : book.getSheetAt(0).getHyperlinkList()) {
                String cell = new CellReference(link.getFirstRow(), link.getFirstColumn()).formatAsString();
                System.out.println(cell + "\t" + link.getType() + "\t" + link.getAddress());
            }
        }
    }
}
