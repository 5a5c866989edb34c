// Reads a workbook with SheetJS and converts every sheet, as the read benchmark's peer.
const XLSX = require('xlsx');
const start = process.hrtime.bigint();
const workbook = XLSX.readFile(process.argv[2], { cellStyles: false });
let cells = 0;
for (const name of workbook.SheetNames) cells += XLSX.utils.sheet_to_json(workbook.Sheets[name], { header: 1 }).reduce((n, row) => n + row.length, 0);
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
console.log(`sheetjs read: ${seconds.toFixed(3)} s, ${cells} cells`);
