// Apache POI for the workbook choices check: for each workbook given, one JSON object a line with the
// first sheet's frozen pane, its filter-range names and the displayed text and kind of every cell.
import java.io.File;
import org.apache.poi.ss.usermodel.*;
import org.apache.poi.ss.util.PaneInformation;

public class workbook_choices_poi {
    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }

    public static void main(String[] args) throws Exception {
        for (String path : args) {
            try (Workbook wb = WorkbookFactory.create(new File(path), null, true)) {
                Sheet sheet = wb.getSheetAt(0);
                PaneInformation pane = sheet.getPaneInformation();
                StringBuilder out = new StringBuilder("{\"file\": " + quote(path));
                out.append(", \"frozen\": ").append(pane != null && pane.isFreezePane());
                out.append(", \"frozenRows\": ").append(pane == null ? 0 : pane.getHorizontalSplitPosition());
                out.append(", \"names\": [");
                boolean first = true;
                for (Name name : wb.getAllNames()) {
                    if (!first) out.append(", ");
                    first = false;
                    out.append("[").append(quote(name.getNameName())).append(", ").append(name.getSheetIndex());
                    out.append(", ").append(quote(name.getRefersToFormula())).append("]");
                }
                out.append("], \"cells\": [");
                DataFormatter formatter = new DataFormatter();
                first = true;
                for (Row row : sheet) {
                    for (Cell cell : row) {
                        if (!first) out.append(", ");
                        first = false;
                        out.append("[").append(cell.getRowIndex()).append(", ").append(cell.getColumnIndex());
                        out.append(", ").append(quote(cell.getCellType().toString()));
                        out.append(", ").append(quote(formatter.formatCellValue(cell))).append("]");
                    }
                }
                System.out.println(out.append("]}"));
            }
        }
    }
}
