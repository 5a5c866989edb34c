// Prints every non-empty cell of a workbook as exceljs reads it, one line per cell, for the reader tests:
//   <sheet>!<address>\t<kind>:<value>[\t<run start>:<b><i>:<rrggbb>...][\tfont:<b><i>:<rrggbb>]
const ExcelJS = require('exceljs');

function num(v) { return String(Number(v.toPrecision(15))); }
function esc(s) { return s.replace(/\\/g, '\\\\').replace(/\n/g, '\\n').replace(/\r/g, '\\r').replace(/\t/g, '\\t'); }
function color(font) {
  const argb = font && font.color && font.color.argb;
  return argb ? argb.slice(-6).toLowerCase() : '';
}
function style(font) { return (font && font.bold ? 'b' : '') + (font && font.italic ? 'i' : ''); }
function serial(date) { return (date.getTime() - Date.UTC(1899, 11, 30)) / 86400000; }

function describe(value, cell) {
  if (value === null || value === undefined) return null;
  if (typeof value === 'number') return ['n:' + num(value)];
  if (typeof value === 'boolean') return ['b:' + (value ? 1 : 0)];
  if (typeof value === 'string') return value === '' ? null : ['s:' + esc(value)];
  if (value instanceof Date) return ['n:' + num(serial(value))];
  if (value.error) return ['e:' + value.error];
  if (value.richText) {
    let text = '';
    const runs = [];
    for (const run of value.richText) {
      if (run.font) runs.push(text.length + ':' + style(run.font) + ':' + color(run.font));
      text += run.text;
    }
    return ['s:' + esc(text), runs.join(' ')];
  }
  // Formula cells give their formula text (shared formulas as exceljs translates them), not the cached result.
  if ('result' in value || 'formula' in value || 'sharedFormula' in value) return ['f:' + esc(cell.formula || '')];
  return ['?:' + JSON.stringify(value)];
}

(async () => {
  const workbook = new ExcelJS.Workbook();
  await workbook.xlsx.readFile(process.argv[2]);
  const lines = [];
  workbook.eachSheet((sheet) => {
    sheet.eachRow({ includeEmpty: false }, (row) => {
      row.eachCell({ includeEmpty: false }, (cell) => {
        const d = describe(cell.value, cell);
        if (!d) return;
        const fontMark = style(cell.font) + ':' + color(cell.font);
        lines.push(sheet.name + '!' + cell.address + '\t' + d.join('\t') + (fontMark !== ':' ? '\tfont:' + fontMark : ''));
      });
    });
  });
  lines.sort();
  process.stdout.write(lines.join('\n') + '\n');
})().catch((e) => { console.error(e); process.exit(1); });
