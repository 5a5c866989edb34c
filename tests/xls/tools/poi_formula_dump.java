// Prints every formula cell of an .xls workbook as Apache POI reads it, one per line:
//   <sheet>\t<A1 cell>\t<array formula range, or "-" outside one>\t=<formula text>\t<cached result: n:, s:, b:, e:>
import java.io.FileInputStream;

import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.ss.usermodel.Cell;
import org.apache.poi.ss.usermodel.CellType;
import org.apache.poi.ss.usermodel.FormulaError;
import org.apache.poi.ss.usermodel.Row;
import org.apache.poi.ss.usermodel.Sheet;
import org.apache.poi.ss.util.CellReference;

public class PoiFormulaDump {
    public static void main(String[] args) throws Exception {
        try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(args[0]))) {
            StringBuilder out = new StringBuilder();
            for (Sheet sheet : book) {
                for (Row row : sheet) {
                    for (Cell cell : row) {
                        if (cell.getCellType() != CellType.FORMULA) continue;
                        String value;
                        switch (cell.getCachedFormulaResultType()) {
                        case NUMERIC: value = "n:" + cell.getNumericCellValue(); break;
                        case STRING: value = "s:" + cell.getStringCellValue().replace("\n", "\\n"); break;
                        case BOOLEAN: value = "b:" + (cell.getBooleanCellValue() ? 1 : 0); break;
                        case ERROR: value = "e:" + FormulaError.forInt(cell.getErrorCellValue()).getString(); break;
                        default: value = "empty";
                        }
                        String range = cell.isPartOfArrayFormulaGroup()
                            ? cell.getArrayFormulaRange().formatAsString() : "-";
                        out.append(sheet.getSheetName()).append('\t')
                            .append(new CellReference(cell.getRowIndex(), cell.getColumnIndex()).formatAsString())
                            .append('\t').append(range)
                            .append("\t=").append(cell.getCellFormula()).append('\t').append(value).append('\n');
                    }
                }
            }
            System.out.print(out);
        }
    }
}
