// tests/browser/modern_check.js -- the modern pages in a real browser.
//
// Writes the modern pages and the JSON copy of the bundled sample log (every
// tenth line of the real log) and, when ../shared/data holds it, of the real
// log itself, with every table on; then opens each month page and index in
// headless Chromium (puppeteer-core, Debian's chromium) at 390 and 1280
// pixels, in light and in dark colours, and checks:
//   - the page never scrolls sideways (a wide table scrolls in its own box),
//     and at 1280 pixels it uses the window's width;
//   - axe-core finds no violation of impact "serious" or "critical";
//   - every figure of the month's totals table, as the browser shows it, is
//     the JSON file's, and so are the index's totals;
//   - every graph is drawn and has a name.
// The German program's month page is opened too. Every JSON file is checked
// against doc/report.schema.json. At the end it takes the screenshots of the
// README (SCREENSHOT_DIR): the classic and the modern page of the sample.
//
// Environment: STATMILL_BIN, STATMILL_DE_BIN (the programs), SOURCE_DIR,
// SHARED_DATA_DIR, STATMILL_NODE_MODULES (where npm ci put the modules),
// STATMILL_CHROMIUM (the browser), SCREENSHOT_DIR (optional).
// Exit 0: all good; 1: a check failed (each is named).
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const env = process.env;
const modules = path.resolve(env.STATMILL_NODE_MODULES);
const statmill = path.resolve(env.STATMILL_BIN), statmillDe = path.resolve(env.STATMILL_DE_BIN);
const puppeteer = require(path.join(modules, 'puppeteer-core'));
const axeSource = fs.readFileSync(path.join(modules, 'axe-core', 'axe.min.js'), 'utf8');

const source = path.resolve(env.SOURCE_DIR);
const sampleLog = path.join(source, 'samples', 'access_sample.log');
const realLog = path.resolve(env.SHARED_DATA_DIR || path.join(source, '..', 'shared', 'data'),
                             'apache_access_2015.log');
const tablesConf = path.join(source, 'samples', 'tables.conf');
const schema = path.join(source, 'doc', 'report.schema.json');
const validator = path.join(source, 'tests', 'support', 'validate_json.py');

const failures = [];
let failWord = 'FAIL';  // "found" while the check is shown faults put in on purpose
function fail(what) {
  failures.push(what);
  console.log(`${failWord}: ${what}`);
}

// The labels of the English totals table, by the JSON member each shows.
const totalLabels = {
  hits: 'Total Hits', files: 'Total Files', bytes: 'Total Traffic', sites: 'Total Unique Sites',
  urls: "Total Unique URL's", referrers: 'Total Unique Referrers',
  agents: 'Total Unique User Agents', max_hits_per_day: 'Max Hits per Day',
  avg_hits_per_day: 'Avg Hits per Day', max_hits_per_hour: 'Max Hits per Hour',
  avg_hits_per_hour: 'Avg Hits per Hour',
};

// Runs a program of the build in dir; its output when it fails.
function run(bin, args, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const r = spawnSync(bin, args, {
    cwd: dir, encoding: 'utf8',
    env: { ...env, SOURCE_DATE_EPOCH: '1431993600', TZ: 'UTC', LC_ALL: 'C' },
  });
  if (r.status !== 0)
    fail(`${bin} ${args.join(' ')} ended with ${r.status}: ${r.stderr}`);
  return r;
}

// Writes the report of log into dir in the style given, with the JSON copy.
function writeReport(bin, log, dir, style) {
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'style.conf'), `ReportStyle ${style}\nJsonOutput yes\n`);
  run(bin, ['-Q', '-i', '-c', 'style.conf', '-c', tablesConf, '-n', 'www.example.org', log], dir);
  const json = fs.readdirSync(dir).filter((n) => n.endsWith('.json')).map((n) => path.join(dir, n));
  if (json.length !== 2) {
    fail(`${dir}: ${json.length} JSON files, not the month's and the index's`);
    return;
  }
  const v = spawnSync('/usr/bin/python3', [validator, schema, ...json], { encoding: 'utf8' });
  if (v.status !== 0)
    fail(`JSON files of ${dir} are not valid by the schema:\n${v.stdout}${v.stderr}`);
}

// "1,234" is 1234; a size "12.3 MB" is the range of bytes it stands for.
function countOf(text) {
  return /^[0-9]{1,3}(,[0-9]{3})*$/.test(text) ? Number(text.replace(/,/g, '')) : NaN;
}
function sizeFits(text, bytes) {
  const m = /^([0-9]{1,3}(?:,[0-9]{3})*\.[0-9]) (KB|MB|GB)$/.exec(text);
  if (!m)
    return false;
  const unit = { KB: 1024, MB: 1024 * 1024, GB: 1024 * 1024 * 1024 }[m[2]];
  const shown = Number(m[1].replace(/,/g, ''));
  return Math.abs(shown * unit - bytes) <= 0.05 * unit + 1e-6;
}

// The month's totals table as the browser shows it, against the JSON file.
async function checkTotals(page, doc, where) {
  const rows = await page.$$eval('#TOTALS tr[data-key]', (trs) => trs.map((tr) => ({
    key: tr.dataset.key, label: tr.querySelector('th').innerText.trim(),
    value: tr.querySelector('td').innerText.trim(),
  })));
  const t = doc.totals;
  const seen = new Set();
  for (const r of rows) {
    seen.add(r.key);
    if (r.key.startsWith('response:')) {
      const code = r.key.slice(9) === 'other' ? null : Number(r.key.slice(9));
      const want = doc.response_codes.find((c) => c.code === code);
      if (!want || r.label !== want.text || countOf(r.value) !== want.hits)
        fail(`${where}: response row ${r.label} ${r.value} is not the file's ${JSON.stringify(want)}`);
    } else if (r.key === 'bytes') {
      if (r.label !== totalLabels.bytes || !sizeFits(r.value, t.bytes))
        fail(`${where}: ${r.label} ${r.value} does not show the file's ${t.bytes} bytes`);
    } else if (r.label !== totalLabels[r.key] || countOf(r.value) !== t[r.key]) {
      fail(`${where}: ${r.label} ${r.value} is not the file's ${r.key} ${t[r.key]}`);
    }
  }
  // Every figure of the file's totals is on the page (referrers and agents
  // only when there are any, as on the classic page).
  for (const key of Object.keys(t))
    if (!seen.has(key) && !((key === 'referrers' || key === 'agents') && t[key] === 0))
      fail(`${where}: the totals table lacks ${key}`);
  for (const c of doc.response_codes)
    if (!seen.has('response:' + (c.code === null ? 'other' : c.code)))
      fail(`${where}: the totals table lacks the response code ${c.code}`);
  if (rows.length < 12)
    fail(`${where}: only ${rows.length} figures in the totals table`);
}

async function checkIndexTotals(page, doc, where) {
  const cells = await page.$$eval('#SUMMARY tfoot td', (tds) => tds.map((td) => td.innerText.trim()));
  const t = doc.totals;
  if (cells.length !== 3 || !sizeFits(cells[0], t.kbytes * 1024) || countOf(cells[1]) !== t.files ||
      countOf(cells[2]) !== t.hits)
    fail(`${where}: the totals ${JSON.stringify(cells)} are not the file's ${JSON.stringify(t)}`);
  const months = await page.$$eval('#SUMMARY tbody tr', (trs) => trs.length);
  if (months !== doc.months.length)
    fail(`${where}: ${months} months on the page, ${doc.months.length} in the file`);
}

async function checkView(browser, url, view, check) {
  const where = `${path.basename(url)} at ${view.width} px, ${view.scheme}`;
  const page = await browser.newPage();
  await page.setViewport({ width: view.width, height: 900 });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: view.scheme }]);
  await page.goto(url, { waitUntil: 'load' });
  const box = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth,
    main: document.querySelector('main').getBoundingClientRect().width,
    dark: matchMedia('(prefers-color-scheme: dark)').matches,
    background: getComputedStyle(document.body).backgroundColor,
    graphs: [...document.querySelectorAll('svg[role="img"]')].map((s) => ({
      h: s.getBoundingClientRect().height, name: s.querySelector('title').textContent,
      text: s.querySelector('desc').textContent, shapes: s.querySelectorAll('rect, path, circle').length,
    })),
    tops: [...document.querySelectorAll('main > section')].map((s) => Math.round(s.getBoundingClientRect().top)),
  }));
  if (box.scroll > box.client)
    fail(`${where}: the page scrolls sideways (${box.scroll} px wide in ${box.client})`);
  if (box.dark !== (view.scheme === 'dark'))
    fail(`${where}: the page did not get the ${view.scheme} setting`);
  const darkBackground = box.background === 'rgb(21, 24, 28)';
  if (darkBackground !== (view.scheme === 'dark'))
    fail(`${where}: background ${box.background} is not that of the ${view.scheme} colours`);
  if (view.width === 1280) {
    if (box.main < 1200)
      fail(`${where}: the content is ${box.main} px wide, not the window's width`);
    if (check.twoColumns && new Set(box.tops).size === box.tops.length)
      fail(`${where}: no two sections stand side by side`);
  }
  if (box.graphs.length !== check.graphs)
    fail(`${where}: ${box.graphs.length} graphs, not ${check.graphs}`);
  for (const g of box.graphs)
    if (g.h < 50 || g.shapes === 0 || !g.name || g.text.length < 20)
      fail(`${where}: graph "${g.name}" is not drawn or not named (${JSON.stringify(g).slice(0, 200)})`);

  await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(async () => axe.run(document, { resultTypes: ['violations'] }));
  for (const v of result.violations)
    if (v.impact === 'serious' || v.impact === 'critical')
      fail(`${where}: axe ${v.impact} ${v.id}: ${v.help} (${v.nodes.length} places, first: ` +
           `${v.nodes[0] ? v.nodes[0].html.slice(0, 160) : ''})`);
  if (check.doc)
    await check.doc(page, where);
  await page.close();
  return where;
}

// The checks themselves must see a fault: a copy of the sample's page with
// an element wider than a phone, a pale text and a changed figure.
async function checkTheCheck(browser, dir) {
  const page = fs.readFileSync(path.join(dir, 'usage_0515.html'), 'utf8');
  const faulty = page
    .replace('<td>1,000</td>', '<td>1,001</td>')
    .replace('</main>', '<section><div style="width:900px">wide</div>' +
             '<p style="color:#eeeeee;background:#ffffff">pale</p></section></main>');
  if (faulty === page)
    fail('the faults could not be put into the sample page');
  const file = path.join(dir, 'faulty.html');
  fs.writeFileSync(file, faulty);
  const month = JSON.parse(fs.readFileSync(path.join(dir, 'usage_201505.json'), 'utf8'));
  const kept = failures.splice(0);
  failWord = 'found, as it should';
  await checkView(browser, 'file://' + file, { width: 390, scheme: 'light' }, {
    graphs: 3, doc: (p, where) => checkTotals(p, month, where),
  });
  const seen = failures.splice(0);
  failures.push(...kept);
  failWord = 'FAIL';
  for (const want of ['scrolls sideways', 'color-contrast', 'Total Hits 1,001'])
    if (!seen.some((f) => f.includes(want)))
      fail(`the check did not see the fault "${want}" (it saw: ${seen.join(' | ')})`);
  console.log(`ok: the check saw the ${seen.length} faults put into faulty.html`);
}

async function screenshot(browser, url, file, width, height, scheme) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
  await page.goto(url, { waitUntil: 'load' });
  await page.screenshot({ path: file });
  await page.close();
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'statmill-modern-'));
  const logs = [['sample', sampleLog]];
  if (fs.existsSync(realLog))
    logs.push(['real', realLog]);
  else
    console.log(`NOTE: ${realLog} is not there; only the sample log is checked`);
  for (const [name, log] of logs)
    writeReport(statmill, log, path.join(work, name), 'modern');
  writeReport(statmillDe, sampleLog, path.join(work, 'german'), 'modern');
  writeReport(statmill, sampleLog, path.join(work, 'classic'), 'classic');
  if (failures.length)
    return;

  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0)
    args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: env.STATMILL_CHROMIUM, headless: true, userDataDir: profile, args,
    protocolTimeout: 120000,
  });
  try {
    console.log(`Browser: ${await browser.version()}`);
    const views = [];
    for (const width of [390, 1280])
      for (const scheme of ['light', 'dark'])
        views.push({ width, scheme });
    for (const [name] of logs) {
      const dir = path.join(work, name);
      const month = JSON.parse(fs.readFileSync(path.join(dir, 'usage_201505.json'), 'utf8'));
      const index = JSON.parse(fs.readFileSync(path.join(dir, 'index.json'), 'utf8'));
      for (const view of views) {
        console.log('ok: ' + await checkView(browser, 'file://' + path.join(dir, 'usage_0515.html'), view, {
          graphs: 3, twoColumns: true, doc: (page, where) => checkTotals(page, month, `${name} ${where}`),
        }));
        console.log('ok: ' + await checkView(browser, 'file://' + path.join(dir, 'index.html'), view, {
          graphs: 1, doc: (page, where) => checkIndexTotals(page, index, `${name} ${where}`),
        }));
      }
    }
    for (const view of [{ width: 390, scheme: 'light' }, { width: 1280, scheme: 'dark' }])
      console.log('ok: German ' + await checkView(browser,
        'file://' + path.join(work, 'german', 'usage_0515.html'), view, { graphs: 3, twoColumns: true }));

    await checkTheCheck(browser, path.join(work, 'sample'));

    const shots = env.SCREENSHOT_DIR;
    if (shots && failures.length === 0) {
      await screenshot(browser, 'file://' + path.join(work, 'classic', 'usage_0515.html'),
                       path.join(shots, 'screenshot-classic.png'), 1280, 1000, 'light');
      await screenshot(browser, 'file://' + path.join(work, 'sample', 'usage_0515.html'),
                       path.join(shots, 'screenshot-modern.png'), 1280, 1000, 'light');
      await screenshot(browser, 'file://' + path.join(work, 'sample', 'usage_0515.html'),
                       path.join(shots, 'screenshot-modern-phone-dark.png'), 390, 844, 'dark');
      console.log(`screenshots in ${shots}`);
    }
  } finally {
    await browser.close();
  }
  fs.rmSync(work, { recursive: true, force: true });
}

main().then(() => {
  console.log(failures.length ? `${failures.length} checks failed` : 'modern pages: all checks passed');
  process.exit(failures.length ? 1 : 0);
}, (e) => {
  console.log('FAIL: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
