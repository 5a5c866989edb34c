// Writes an odd workbook with exceljs for the converter check: print settings (an unsigned DPI past the signed
// range, fit to one page wide, wide and zero margins), a text past 32,767 characters, two thousand cells of
// distinct fonts over 150 number formats, and a protected sheet. Usage: node make_odd_exceljs.js OUT.xlsx
'use strict';
const ExcelJS = require('exceljs');

(async () => {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet('ExcelJS odd', {
    pageSetup: {
      paperSize: 9, orientation: 'landscape', fitToPage: true, fitToWidth: 1, fitToHeight: 0,
      horizontalDpi: 4294967292, verticalDpi: 1200,
      margins: { left: 0.05, right: 3, top: 0, bottom: 2, header: 0.1, footer: 0.1 },
    },
  });
  ws.getCell('A1').value = 'long text '.repeat(4000);
  for (let r = 2; r < 2002; r++) {
    const cell = ws.getCell(r, 1);
    cell.value = r * 1.25;
    cell.numFmt = `0.${'0'.repeat((r % 150) % 9 + 1)}"e${r % 150}"`;
    cell.font = { name: 'DejaVu Sans', size: 6 + (r % 30), bold: r % 2 === 0 };
    ws.getCell(r, 2).value = `row ${r}`;
  }
  await ws.protect('sheet password', { formatCells: true });
  wb.addWorksheet('Second').getCell('A1').value = 'second sheet';
  await wb.xlsx.writeFile(process.argv[2]);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
