// Checks a workbook converted from a comparison report against the report itself, cell by cell:
// texts and rich runs, fonts, fills, borders, alignment, row heights and column widths.
//   node check_export_example.js WORKBOOK REPORT [SETTINGS_JSON]
// SETTINGS_JSON holds the settings the conversion used (colours as 0x00BBGGRR numbers); missing
// fields take the defaults. Exits 1 and lists the differences when any are found.
const fs = require('fs');
const ExcelJS = require('exceljs');

const defaults = {
  FontName: 'Arial', FontSize: 10, FontColorNormal: 0x585858, FontColorHighlight: 0x1E00C3,
  HighlightBackground: 0xECECEC, HighlightBold: true, TitleA: 'New', TitleB: 'Old',
  FontColorA: 0x000000, FontColorB: 0xFFFFFF, BackgroundColorA: 0x14BEFF, BackgroundColorB: 0x1E00C3,
};

const hex2 = (n) => n.toString(16).toUpperCase().padStart(2, '0');
// 0x00BBGGRR -> "RRGGBB"
const rgbOf = (bgr) => hex2(bgr & 0xFF) + hex2((bgr >> 8) & 0xFF) + hex2((bgr >> 16) & 0xFF);

// The grid the report describes: texts with inline markup, background and font colours.
function readReport(path, s) {
  const lines = fs.readFileSync(path, 'utf8').split(/\r\n|\r|\n/);
  let i = lines.findIndex((l) => l.toLowerCase().includes('<table'));
  if (i < 0) throw new Error('no table in the report');
  i++;
  const clean = (t) => t.replace(/&nbsp;/gi, ' ').trim();
  const title = [];
  for (; !lines[i].toLowerCase().includes('</tr>'); i++) {
    if (!lines[i].toLowerCase().includes('<td')) continue;
    let t = lines[i].slice(lines[i].indexOf('>') + 1);
    const end = t.indexOf('</');
    t = clean(end < 0 ? '' : t.slice(0, end));
    const c = title.length;
    title.push(t || (c === 0 ? s.TitleA : c === 1 ? s.TitleB : ''));
  }
  i++;
  const H = rgbOf(s.FontColorHighlight);
  const open = s.HighlightBold ? `<B><FONT color="#${H}">` : `<FONT color="#${H}">`;
  const close = s.HighlightBold ? '</FONT></B>' : '</FONT>';
  const rows = [];
  let section = false;
  while (!lines[i].toLowerCase().trim().includes('</table')) {
    const texts = [];
    for (; !lines[i].toLowerCase().includes('</tr>'); i++) {
      const low = lines[i].toLowerCase();
      if (low.includes('sectionbegin">') || low.includes('sectionall">')) section = !section;
      if (!low.includes('<td')) continue;
      let t = lines[i].slice(lines[i].indexOf('>') + 1);
      const end = t.toLowerCase().indexOf('</td');
      t = end < 0 ? '' : t.slice(0, end);
      t = t.replace(/&nbsp;/gi, ' ');
      if (t.toLowerCase().includes('<span')) {
        t = t.replace(/<span class="DataSegSigDiff">/gi, open).replace(/<\/span>/gi, close);
      }
      if (texts.length < title.length) texts.push(t.trim());
    }
    i++;
    while (texts.length < title.length) texts.push('');
    rows.push({ texts, highlighted: section });
  }
  const grid = [{ texts: title, bg: title.map(() => null), fg: title.map(() => null) }];
  for (const row of rows) {
    const a = row.texts[0] !== '';
    const b = row.texts[1] !== '';
    const bg = row.texts.map((_, c) => (c >= 2 ? (row.highlighted ? s.HighlightBackground : null) : null));
    const fg = row.texts.map(() => null);
    bg[0] = a ? s.BackgroundColorA : s.BackgroundColorB;
    fg[0] = a ? s.FontColorA : s.FontColorB;
    bg[1] = b ? s.BackgroundColorB : s.BackgroundColorA;
    fg[1] = b ? s.FontColorB : s.FontColorA;
    grid.push({ texts: row.texts, bg, fg });
  }
  return grid;
}

const entities = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

// Plain text and runs of inline markup ({start, bold, color}), for the tags the reports carry.
function markupToRuns(html) {
  let text = '';
  let pendingSpace = false;
  let bold = false;
  let color = null;
  const stack = [];
  const tags = [];
  const append = (ch) => {
    if (pendingSpace) { text += ' '; pendingSpace = false; }
    text += ch;
  };
  for (let i = 0; i < html.length; i++) {
    const ch = html[i];
    if (/[\t\n\r \u200b]/.test(ch)) {
      if (text !== '' && !text.endsWith(' ')) pendingSpace = true;
    } else if (ch === '&') {
      const semi = html.indexOf(';', i);
      const name = semi > i ? html.slice(i + 1, semi) : '';
      if (semi > i && semi - i - 1 <= 10 && name in entities) { append(entities[name]); i = semi; } else append('&');
    } else if (ch === '<') {
      const end = html.indexOf('>', i);
      if (end < 0 || end === i + 1) { append('<'); continue; }
      const body = html.slice(i + 1, end);
      if (pendingSpace) { text += ' '; pendingSpace = false; }
      tags.push({ pos: text.length, body });
      i = end;
    } else append(ch);
  }
  text = text.replace(/\u00a0/g, ' ');
  const runs = [];
  let last = { bold: false, color: null };
  for (let k = 0; k < tags.length;) {
    const pos = tags[k].pos;
    for (; k < tags.length && tags[k].pos === pos; k++) {
      const body = tags[k].body;
      const name = body.toLowerCase().split(/\s/)[0];
      if (name === 'b') bold = true;
      else if (name === '/b') bold = false;
      else if (name === 'font') {
        stack.push({ bold, color });
        const m = /color\s*=\s*"#([0-9a-f]{6})"/i.exec(body);
        if (m) color = m[1].toUpperCase();
      } else if (name === '/font') {
        if (stack.length) ({ color } = stack.pop());
      }
    }
    if ((bold !== last.bold || color !== last.color) && text !== '' && pos < text.length) {
      runs.push({ start: pos, bold, color });
      last = { bold, color };
    }
  }
  return { text, runs };
}

const problems = [];
const expect = (what, actual, wanted) => {
  if (JSON.stringify(actual) !== JSON.stringify(wanted)) {
    problems.push(`${what}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(wanted)}`);
  }
};
const argb = (c) => (c && c.argb ? c.argb.toUpperCase() : null);

// Texts without tags are still markup: their character references are shown decoded.
const decodeReferences = (t) =>
  t.replace(/&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z0-9]{1,10});/g, (whole, name) => {
    if (name in entities) return entities[name];
    if (name[0] !== '#') return whole;
    const code = name[1] === 'x' || name[1] === 'X' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10);
    return code > 0 && code < 0x110000 ? String.fromCodePoint(code) : whole;
  });

function checkValue(addr, cell, gridText, base, s) {
  const isMarkup = gridText.includes('<') && gridText.includes('>');
  if (!isMarkup) {
    expect(`${addr} text`, cell.value === null ? '' : cell.value, decodeReferences(gridText));
    return;
  }
  const { text, runs } = markupToRuns(gridText);
  if (runs.length === 0) {
    expect(`${addr} text`, cell.value, text);
    return;
  }
  const rich = cell.value && cell.value.richText;
  if (!rich) { problems.push(`${addr}: expected rich text, got ${JSON.stringify(cell.value)}`); return; }
  expect(`${addr} text`, rich.map((r) => r.text).join(''), text);
  // Segments as [text, bold, colour]; the text before the first run takes the cell's font.
  const wanted = [];
  const bounds = [0, ...runs.map((r) => r.start), text.length];
  for (let k = 0; k + 1 < bounds.length; k++) {
    if (bounds[k] === bounds[k + 1]) continue;
    const run = k === 0 ? null : runs[k - 1];
    wanted.push([text.slice(bounds[k], bounds[k + 1]), run ? run.bold : false, run && run.color ? run.color : base]);
  }
  const got = rich.map((r) => [r.text, !!(r.font && r.font.bold), r.font ? argb(r.font.color).slice(2) : base]);
  expect(`${addr} runs`, got, wanted);
  for (const r of rich) {
    if (r.font) expect(`${addr} run font`, r.font.name, s.FontName);
  }
}

function checkFormat(addr, cell, grid, r, c, s, titleRows) {
  const st = cell.style || {};
  const font = st.font || {};
  const title = r < titleRows;
  const px = Math.round((title ? 8 : s.FontSize) * 96 / 72);
  const points = Math.trunc(px * 72 / 96 * 20) / 20;
  expect(`${addr} font name`, font.name, title ? 'Tahoma' : s.FontName);
  expect(`${addr} font size`, font.size, Math.trunc(points)); // the reader keeps whole points only
  expect(`${addr} font bold`, !!font.bold, title);
  const fg = title ? 0 : grid[r].fg[c] !== null ? grid[r].fg[c] : s.FontColorNormal;
  expect(`${addr} font colour`, argb(font.color), 'FF' + rgbOf(fg));
  const bg = title ? 0xF0F0F0 : grid[r].bg[c];
  const fill = st.fill || {};
  if (bg === null || bg === 0xFFFFFF) expect(`${addr} fill`, fill.pattern || 'none', 'none');
  else expect(`${addr} fill`, [fill.pattern, argb(fill.fgColor)], ['solid', 'FF' + rgbOf(bg)]);
  const border = st.border || {};
  const ruled = r >= 2 && grid[r - 1].bg[c] !== grid[r].bg[c];
  for (const side of ['left', 'right', 'top', 'bottom']) {
    const b = border[side] || {};
    const colour = side === 'top' && ruled ? 'FF000000' : 'FFC0C0C0';
    expect(`${addr} ${side} border`, [b.style, argb(b.color)], ['thin', colour]);
  }
  const al = st.alignment || {};
  expect(`${addr} alignment`, [al.horizontal, al.vertical, !!al.wrapText], ['left', 'top', true]);
}

(async () => {
  const [workbookPath, reportPath, settingsPath] = process.argv.slice(2);
  const s = Object.assign({}, defaults, settingsPath ? JSON.parse(fs.readFileSync(settingsPath, 'utf8')) : {});
  const grid = readReport(reportPath, s);
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.readFile(workbookPath);
  expect('sheet count', wb.worksheets.length, 1);
  const ws = wb.worksheets[0];
  expect('sheet name', ws.name, 'Sheet1');
  expect('row count', ws.rowCount, grid.length);
  expect('column count', ws.columnCount, grid[0].texts.length);
  let richCells = 0;
  for (let r = 0; r < grid.length; r++) {
    const row = ws.getRow(r + 1);
    expect(`row ${r + 1} height`, row.height, 16.3); // 22 px: round(22 x 14.83) = 326 twips
    for (let c = 0; c < grid[r].texts.length; c++) {
      const cell = row.getCell(c + 1);
      const addr = cell.address;
      const fg = r === 0 ? 0 : grid[r].fg[c] !== null ? grid[r].fg[c] : s.FontColorNormal;
      checkValue(addr, cell, grid[r].texts[c], rgbOf(fg), s);
      checkFormat(addr, cell, grid, r, c, s, 1);
      if (cell.value && cell.value.richText) richCells++;
    }
  }
  // Widths are round(pixels x 256 / 7) for whole pixels of at least 13 (text + 8 + 5 padding),
  // capped at 255 characters by the format.
  for (let c = 1; c <= grid[0].texts.length; c++) {
    const units = Math.round(ws.getColumn(c).width * 256);
    const pixels = Math.round(units * 7 / 256);
    const ok = units === 255 * 256 || (pixels >= 13 && Math.round(pixels * 256 / 7) === units);
    if (!ok) problems.push(`column ${c} width ${ws.getColumn(c).width} is not a whole number of pixels`);
  }
  const wantRich = grid.some((row) => row.texts.some((t) => markupToRuns(t).runs.length > 0));
  if (wantRich && richCells === 0) problems.push('no rich text cell found');
  if (problems.length) {
    console.error(`${problems.length} difference(s):\n  ` + problems.slice(0, 60).join('\n  '));
    process.exit(1);
  }
  console.log(`ok: ${grid.length} rows, ${grid[0].texts.length} columns, ${richCells} rich text cells`);
})().catch((e) => { console.error(e); process.exit(1); });
