// The calculation benchmark's workbook (bench/calc_bench.cpp: 100,000 rows, 3 data columns, 8 formula
// columns, a 1,000-row table on a second sheet) computed by a peer engine in this process, as a black box
// through its public interface. Prints "seconds checksum": the time of the calculation alone (the
// formulas are entered with calculation held) and values to compare with the engine's.
// Usage: node calc_peers.mjs hyperformula|ironcalc [rows]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [engine, rowsArg] = process.argv.slice(2);
const rows = Number(rowsArg || 100000);

function tableSheet() {
  const out = [];
  for (let r = 1; r <= 1000; ++r) out.push([r, r * 1.5, `item ${r}`]);
  return out;
}

function dataSheet() {
  const out = [];
  for (let r = 1; r <= rows; ++r) {
    out.push([
      r, (r % 1000) + 1, `name ${r}`,
      `=A${r}*2+B${r}`,
      r === 1 ? '=D1' : `=E${r - 1}+D${r}`,
      `=IF(A${r}>50000,"high","low")`,
      `=ROUND(A${r}/7,2)`,
      `=UPPER(LEFT(C${r},4))`,
      `=VLOOKUP(B${r},Table!$A$1:$C$1000,3,0)`,
      `=SUMIF(Table!$A$1:$A$1000,B${r},Table!$B$1:$B$1000)`,
      `=EDATE(DATE(2024,1,31),MOD(A${r},12))`,
    ]);
  }
  return out;
}

function report(seconds, cell) {
  const last = rows;
  const sample = [3, 4, 5, 6, 7, 8, 9].map((c) => cell(last, c));
  console.log(`${seconds.toFixed(3)} ${sample.join('|')}`);
}

function runHyperFormula() {
  const require = createRequire(import.meta.url);
  const { HyperFormula } = require('hyperformula');
  const hf = HyperFormula.buildEmpty({ licenseKey: 'gpl-v3', maxRows: 1048576 });
  hf.addSheet('Data');
  hf.addSheet('Table');
  hf.suspendEvaluation();
  hf.setSheetContent(hf.getSheetId('Table'), tableSheet());
  hf.setSheetContent(hf.getSheetId('Data'), dataSheet());
  const start = process.hrtime.bigint();
  hf.resumeEvaluation();
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const data = hf.getSheetId('Data');
  report(seconds, (r, c) => JSON.stringify(hf.getCellValue({ sheet: data, row: r - 1, col: c })));
}

async function runIronCalc() {
  const wasm = await import('@ironcalc/wasm');
  const bytes = readFileSync(new URL('./node_modules/@ironcalc/wasm/wasm_bg.wasm', import.meta.url));
  wasm.initSync({ module: bytes });
  const model = new wasm.Model('Book', 'en', 'UTC', 'en');
  model.newSheet();
  model.renameSheet(0, 'Data');
  model.renameSheet(1, 'Table');
  model.pauseEvaluation();
  const put = (sheet, cells) =>
    cells.forEach((row, r) => row.forEach((v, c) => model.setUserInput(sheet, r + 1, c + 1, String(v))));
  put(1, tableSheet());
  put(0, dataSheet());
  const start = process.hrtime.bigint();
  model.evaluate();
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  report(seconds, (r, c) => JSON.stringify(model.getFormattedCellValue(0, r, c + 1)));
}

if (engine === 'hyperformula') runHyperFormula();
else if (engine === 'ironcalc') await runIronCalc();
else {
  console.error('usage: node calc_peers.mjs hyperformula|ironcalc [rows]');
  process.exit(2);
}
