// Opens the sample workbooks with exceljs and checks values, rich runs, fonts, fills, borders and sizes.
'use strict';
const path = require('path');
let ExcelJS;
try {
  ExcelJS = require('exceljs');
} catch (e) {
  console.error('exceljs is not installed (npm install in tests/js)');
  process.exit(1);
}

const folder = process.argv[2];
const failures = [];
function check(what, got, expected) {
  const g = JSON.stringify(got), e = JSON.stringify(expected);
  if (g !== e) failures.push(`${what}: got ${g}, expected ${e}`);
}

async function basic() {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.readFile(path.join(folder, 'basic.xlsx'));
  check('sheet names', wb.worksheets.map((w) => w.name), ['Data', 'Second']);
  const ws = wb.getWorksheet('Data');
  const values = {
    A1: 'Name', A2: 'plain', B2: 42, C2: '  two spaces', A3: 'amp & <lt> "q"', B3: -3.25, C3: true,
    A4: 'l\u00ednea\nnueva \u20ac', B4: 1e-5, B5: 0.30000000000000004, A6: '_x0041_ literal', B6: 12345678901, E1: 'merged',
  };
  for (const [ref, value] of Object.entries(values)) check(`value ${ref}`, ws.getCell(ref).value, value);
  check('C4 error', ws.getCell('C4').value, { error: '#DIV/0!' });

  const rich = ws.getCell('A5').value.richText;
  check('rich texts', rich.map((r) => r.text), ['normal ', 'bold ', 'red']);
  check('rich first run has no font', rich[0].font, undefined);
  check('rich bold', rich[1].font.bold, true);
  check('rich red', rich[2].font.color, { argb: 'FFFF0000' });

  const a1 = ws.getCell('A1');
  check('A1 font', [a1.font.name, a1.font.size, a1.font.bold, a1.font.color], ['Verdana', 12, true, { argb: 'FFFFFFFF' }]);
  check('A1 fill', [a1.fill.type, a1.fill.pattern, a1.fill.fgColor], ['pattern', 'solid', { argb: 'FF1F497D' }]);
  for (const side of ['left', 'right', 'top', 'bottom']) {
    check(`A1 border ${side}`, a1.border[side], { style: 'thin', color: { argb: 'FFC3001E' } });
  }
  check('A1 alignment', a1.alignment.horizontal, 'center');
  const b3 = ws.getCell('B3');
  check('B3 font', [b3.font.italic, b3.font.underline], [true, true]);
  check('B3 number format', b3.numFmt, '0.00');
  check('column A width', ws.getColumn(1).width, 14.28515625);
  check('column B width', ws.getColumn(2).width, 10);
  check('row 1 height', ws.getRow(1).height, 30);
  check('merged', ws.getCell('F1').isMerged, true);
  check('creator', wb.creator, 'Tablinor Html to Excel');
  check('title', wb.title, 'Vudi Vazuzor');
}

async function big() {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.readFile(path.join(folder, 'big.xlsx'));
  const ws = wb.worksheets[0];
  check('big rows', ws.rowCount, 10000);
  let cells = 0;
  const fills = new Set();
  ws.eachRow((row) => row.eachCell((cell) => {
    cells += 1;
    fills.add(cell.fill && cell.fill.fgColor && cell.fill.fgColor.argb);
  }));
  check('big cells', cells, 200000);
  check('big distinct fills', fills.size, 5000);
  const rich = ws.getCell('L77').value.richText;
  check('big rich runs', rich.map((r) => [r.text, !!(r.font && r.font.bold)]), [['left ', false], ['RIGHT 77', true]]);
  check('big long text', ws.getCell('T3000').value.length, 30000);
  check('big number', ws.getCell('J10000').value, 100000.5);
}

async function empty() {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.readFile(path.join(folder, 'empty.xlsx'));
  check('empty sheets', wb.worksheets.map((w) => w.name), ['Sheet1']);
}

(async () => {
  for (const test of [basic, big, empty]) {
    try {
      await test();
    } catch (e) {
      failures.push(`${test.name}: ${e.stack || e}`);
    }
  }
  for (const f of failures) console.log('FAIL', f);
  console.log('exceljs checks:', failures.length ? 'failed' : 'passed');
  process.exit(failures.length ? 1 : 0);
})();
