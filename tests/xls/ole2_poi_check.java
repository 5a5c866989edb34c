// Opens the compound files written by ole2_sample_writer with the POI file system reader: lists the
// entries, reads the "Workbook" stream back byte for byte and reads the summary information.
// Run: java -cp <poi and its dependencies> ole2_poi_check.java <folder>
import java.io.File;
import java.io.InputStream;
import java.util.Map;
import java.util.TreeSet;

import org.apache.poi.hpsf.DocumentSummaryInformation;
import org.apache.poi.hpsf.PropertySetFactory;
import org.apache.poi.hpsf.SummaryInformation;
import org.apache.poi.poifs.filesystem.DirectoryNode;
import org.apache.poi.poifs.filesystem.DocumentInputStream;
import org.apache.poi.poifs.filesystem.Entry;
import org.apache.poi.poifs.filesystem.POIFSFileSystem;

public class ole2_poi_check {
    static int failures = 0;

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    static int patternByte(long i) {
        return (int) ((i * 31 + (i >> 9) * 7) & 0xFF);
    }

    static void checkFile(File file, int size) throws Exception {
        try (POIFSFileSystem fs = new POIFSFileSystem(file, true)) {
            DirectoryNode root = fs.getRoot();
            TreeSet<String> names = new TreeSet<>();
            for (Entry e : root) names.add(e.getName());
            check(names.toString().equals("[\u0001CompObj, \u0005DocumentSummaryInformation, \u0005SummaryInformation, Workbook]"),
                  file.getName() + ": entries " + names.toString().replace('\u0001', '1').replace('\u0005', '5'));
            try (DocumentInputStream in = root.createDocumentInputStream("Workbook")) {
                byte[] data = in.readAllBytes();
                boolean same = data.length == size;
                for (int i = 0; same && i < size; i++) same = (data[i] & 0xFF) == patternByte(i);
                check(same, file.getName() + ": Workbook stream of " + data.length + " bytes, expected " + size);
            }
            try (InputStream in = root.createDocumentInputStream(SummaryInformation.DEFAULT_STREAM_NAME)) {
                SummaryInformation si = (SummaryInformation) PropertySetFactory.create(in);
                check("Microsoft Excel".equals(si.getApplicationName()), file.getName() + ": application name");
                check(si.getCreateDateTime() != null && si.getCreateDateTime().equals(si.getLastSaveDateTime())
                          && Math.abs(si.getCreateDateTime().getTime() - System.currentTimeMillis()) < 3600_000L,
                      file.getName() + ": creation and last-saved times equal and recent");
            }
            try (InputStream in = root.createDocumentInputStream(DocumentSummaryInformation.DEFAULT_STREAM_NAME)) {
                DocumentSummaryInformation dsi = (DocumentSummaryInformation) PropertySetFactory.create(in);
                check(dsi.getSectionCount() == 1, file.getName() + ": document summary information");
            }
        }
    }

    public static void main(String[] args) throws Exception {
        File folder = new File(args[0]);
        checkFile(new File(folder, "ole2_100k.xls"), 100 * 1024);
        checkFile(new File(folder, "ole2_difat.xls"), 16000000);
        System.out.println(failures == 0 ? "all checks passed" : failures + " checks failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
