// The maker page in Debian's chromium (headless), driven by playwright-core:
// pictures picked, ordered and made into shows with settings, fitting and a
// password, each show downloaded into the work folder for maker.sh to check
// against ssaver-pack and the native show; the preview is looked at here.
// Usage: node maker.test.js PAGE WORK [CASE...]  (WORK holds the pictures
// and plan.json, see maker.sh; CASE names the shows to make, all by default).
'use strict';
const path = require('path');
const fs = require('fs');
const { runCases, until } = require('./browser');

const [page_, work, ...only] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(page_);
const plan = JSON.parse(fs.readFileSync(path.join(work, 'plan.json'), 'utf8'));

function fail(text) {
  throw new Error(text);
}

const maker = (page) => page.evaluate(() => window.ssaverMaker);

// Picks the show's pictures, puts them in order and sets the form: settings
// (as the form's controls take them), fit, password, platform and name.
async function fill(page, show) {
  await until(page, () => window.ssaverMaker.state === 'ready', null, 20, 'the page');
  await page.setInputFiles('#pick-files', show.pictures.map((p) => path.join(work, p)));
  await until(page, (n) => window.ssaverMaker.state === 'ready' &&
    window.ssaverMaker.pictures + window.ssaverMaker.skipped.length >= n,
  show.pictures.length, 60, 'adding the pictures');
  if (show.order) await page.click(`#by-${show.order}`);
  for (const [name, value] of Object.entries(show.settings || {})) {
    const selector = `#setting-${name}`;
    if (typeof value === 'boolean') await page.setChecked(selector, value);
    else if (await page.$eval(selector, (e) => e.tagName) === 'SELECT') {
      await page.selectOption(selector, String(value));
    } else await page.fill(selector, String(value));
  }
  await page.selectOption('#fit', show.fit || '');
  await page.fill('#secret', show.password || '');
  await page.selectOption('#platform', show.platform);
  await page.fill('#show-name', show.name);
}

async function makeShow(page, show) {
  await page.goto(pageUrl);
  await fill(page, show);
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 120000 }),
    page.click('#make')]);
  const wanted = show.platform === 'windows' ? `${show.name}.scr` : show.name;
  if (download.suggestedFilename() !== wanted) {
    fail(`the download is named ${download.suggestedFilename()}, not ${wanted}`);
  }
  await download.saveAs(path.join(work, 'made', wanted));
  const state = await maker(page);
  fs.writeFileSync(path.join(work, 'made', `${wanted}.json`), JSON.stringify(state));
  return state;
}

const cases = [];
const test = (name, body) => cases.push({ name, body });

for (const show of plan.shows) {
  test(`makes ${show.name}`, async (page) => {
    const state = await makeShow(page, show);
    if (state.state !== 'made') fail(`${show.name}: ${state.state}: ${state.error}`);
    const skipped = state.skipped.map((s) => s.name).sort();
    if (skipped.join() !== (show.skipped || []).slice().sort().join()) {
      fail(`${show.name}: skipped ${JSON.stringify(state.skipped)}`);
    }
    const failed = state.failed.map((f) => f.name).sort();
    if (failed.join() !== (show.failed || []).slice().sort().join()) {
      fail(`${show.name}: failed ${JSON.stringify(state.failed)}`);
    }
    for (const name of failed) {
      if (!(await page.textContent('#message')).includes(name)) fail(`the message does not name ${name}`);
    }
    const heic = state.skipped.find((s) => /heic/i.test(s.name));
    if (heic && !/HEIC/.test(heic.reason)) fail(`the HEIC picture's reason: ${heic.reason}`);
    if (skipped.length && !(await page.textContent('#skipped')).includes('ssaver-pack reads HEIC')) {
      fail('the skipped list does not say that ssaver-pack reads HEIC');
    }
  });
}

// The list: by date taken (those without a date last, ties in their
// order), by hand (dragging) and without a removed picture.
test('the list is ordered by date and by hand, and pictures are removed', async (page) => {
  await page.goto(pageUrl);
  const { pictures, dated } = plan.order;
  await fill(page, { pictures, platform: 'linux', name: 'order' });
  const names = () => page.$$eval('#list .name', (all) => all.map((e) => e.textContent));
  await page.click('#by-date');
  if ((await names()).join() !== dated.join()) fail(`by date: ${await names()}`);
  // The last dragged onto the first: it takes its place.
  await page.dragAndDrop('#list li:nth-child(4)', '#list li:nth-child(1)');
  const dragged = [dated[3], ...dated.slice(0, 3)];
  if ((await names()).join() !== dragged.join()) fail(`dragged: ${await names()}`);
  await page.click('#list li:nth-child(2) button');
  const left = [dragged[0], ...dragged.slice(2)];
  if ((await names()).join() !== left.join()) fail(`after removing: ${await names()}`);
  if ((await maker(page)).pictures !== 3) fail('the count did not follow the removal');
});

// Two flat pictures: the preview shows the first, fades to the second and
// captions the picture in its bottom-left corner only.
test('the preview plays the show with fade and caption', async (page) => {
  await page.goto(pageUrl);
  await fill(page, plan.preview);
  await page.click('#preview-button');
  await until(page, () => window.ssaverMaker.shown.length >= 1, null, 60, 'the first picture');
  const pixels = () => page.evaluate(() => {
    const c = document.getElementById('preview');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const at = (x, y) => Array.from(data.slice((y * c.width + x) * 4, (y * c.width + x) * 4 + 3));
    // The centre, and the spread of grey in the bottom-left corner and
    // in the top-right one.
    const spread = (x0, y0) => {
      let low = 255, high = 0;
      for (let y = y0; y < y0 + Math.floor(c.height / 8); ++y) {
        for (let x = x0; x < x0 + Math.floor(c.width / 3); ++x) {
          const v = data[(y * c.width + x) * 4];
          low = Math.min(low, v);
          high = Math.max(high, v);
        }
      }
      return high - low;
    };
    return { centre: at(c.width >> 1, c.height >> 1),
      corner: spread(0, c.height - Math.floor(c.height / 8)), other: spread(c.width - Math.floor(c.width / 3), 0) };
  });
  const first = await pixels();
  if (first.centre[0] < 150 || first.centre[2] > 100) fail(`the first picture is not red: ${first.centre}`);
  if (first.corner < 60) fail('no caption in the bottom-left corner');
  if (first.other > 4) fail(`the top-right corner is not the flat picture (spread ${first.other})`);
  await until(page, () => window.ssaverMaker.shown.length >= 2, null, 20, 'the second picture');
  await until(page, () => window.ssaverMaker.fadeFrames >= 5, null, 10, 'the fade');
  let between = false;
  for (let i = 0; i < 200 && !between; ++i) {
    const { centre } = await pixels();
    between = centre[0] > 40 && centre[2] > 40;
    if (!between) await new Promise((r) => setTimeout(r, 10));
  }
  if (!between) fail('no frame of the fade showed red and blue mixed');
});

(async () => {
  fs.mkdirSync(path.join(work, 'made'), { recursive: true });
  const chosen = cases.filter((c) => !only.length || only.some((o) => c.name.endsWith(o)));
  await runCases('web.maker', pageUrl, chosen, { viewport: { width: 1280, height: 900 },
    acceptDownloads: true });
})().catch((e) => {
  console.error(`FAIL: ${e.stack || e}`);
  process.exitCode = 1;
});
