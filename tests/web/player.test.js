// The player page in Debian's chromium (headless, 1280x720), driven by
// playwright-core: shows of every kind dropped on it (through its file
// picker), played, looked at and ended. Screenshots go to the work folder
// for player.sh to compare with the native show's; every other check is
// here. Usage: node player.test.js PAGE WORK  (WORK holds the shows, see
// player.sh, and gets the screenshots).
'use strict';
const path = require('path');
const fs = require('fs');
const { runCases, until: pollUntil } = require('./browser');

const [page_, work] = process.argv.slice(2);
const pageUrl = 'file://' + path.resolve(page_);
const expected = JSON.parse(fs.readFileSync(path.join(work, 'expected.json'), 'utf8'));

function fail(text) {
  console.error(`FAIL: ${text}`);
  process.exitCode = 1;
  throw new Error(text);
}

// The shared poll, failing the test the way this file reports failures.
async function until(page, fn, arg, seconds, what) {
  try {
    await pollUntil(page, fn, arg, seconds, what);
  } catch (error) {
    fail(error.message);
  }
}
const player = (page) => page.evaluate(() => window.ssaverPlayer);

async function load(page, file) {
  await page.setInputFiles('#pick', path.join(work, file));
  await until(page, () => ['ready', 'refused', 'password'].includes(window.ssaverPlayer.state),
    null, 20, `opening ${file}`);
  return player(page);
}

async function play(page, pictures, what) {
  await page.keyboard.press('Enter');
  await until(page, (n) => window.ssaverPlayer.shown.length >= n ||
    window.ssaverPlayer.state !== 'playing', pictures, 30, what);
  const state = await player(page);
  if (state.state !== 'playing') fail(`${what}: the show stopped: ${state.error}`);
  return state;
}

async function end(page) {
  await page.mouse.click(10, 10);
  await until(page, () => window.ssaverPlayer.state !== 'playing', null, 10, 'ending by a click');
}

const cases = [];
const test = (name, body) => cases.push({ name, body });

test('placements look as the native show does', async (page) => {
  for (const placement of ['natural', 'fit', 'fill', 'blur', 'natural-turned', 'fit-turned',
    'fill-turned', ...[2, 3, 4, 5, 7, 8].map((value) => `orientation-${value}`)]) {
    await load(page, `${placement}.show`);
    await play(page, 1, placement);
    await page.screenshot({ path: path.join(work, `web-${placement}.png`) });
    await end(page);
  }
});

test('a fade shows a colour between the two pictures', async (page) => {
  await load(page, 'fade.show');
  await play(page, 1, 'fade');
  let between = false;
  for (let i = 0; i < 400 && !between; ++i) {
    const state = await player(page);
    if (state.shown.length < 2) { await new Promise((r) => setTimeout(r, 20)); continue; }
    const shot = await page.screenshot({ clip: { x: 620, y: 340, width: 40, height: 40 },
      type: 'png' });
    const rgb = await page.evaluate(async (data) => {
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(data)]));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      c.drawImage(bitmap, 0, 0);
      return Array.from(c.getImageData(20, 20, 1, 1).data.slice(0, 3));
    }, Array.from(shot));
    if (rgb[0] > 50 && rgb[2] > 50 && rgb[1] < 60) between = true;
    if ((await player(page)).shown.length > 2) break;
  }
  if (!between) fail('no screenshot during the fade showed red and blue mixed');
  const state = await player(page);
  if (state.fadeFrames < 5) fail(`the fade drew ${state.fadeFrames} frames`);
  await end(page);
});

test('a caption appears only in its corner', async (page) => {
  await load(page, 'caption.show');
  await play(page, 1, 'caption');
  await page.screenshot({ path: path.join(work, 'web-caption.png') });
  await end(page);
});

test('a shuffled show shows each picture once per round', async (page) => {
  await load(page, 'shuffle.show');
  const state = await play(page, 13, 'shuffle');
  const rounds = [state.shown.slice(0, 6), state.shown.slice(6, 12)];
  for (const round of rounds) {
    if ([...round].sort().join() !== '0,1,2,3,4,5') fail(`a round showed ${round}`);
  }
  if (rounds[0].join() === rounds[1].join() && rounds[0].join() === '0,1,2,3,4,5') {
    fail('two rounds in catalogue order: not shuffled');
  }
  if (rounds[1][0] === rounds[0][5]) fail('a picture shown twice in a row across rounds');
  await end(page);
});

test('encrypted shows: built-in password, then another one asked for', async (page) => {
  let state = await load(page, 'encrypted-builtin.show');
  if (state.state !== 'ready') fail(`the built-in password's show: ${state.state} ${state.error}`);
  await play(page, 1, 'built-in password');
  await end(page);

  state = await load(page, 'encrypted-other.show');
  if (state.state !== 'password') fail(`another password's show did not ask: ${state.state}`);
  await page.fill('#secret', 'not the one');
  await page.click('#password button');
  await until(page, () => window.ssaverPlayer.error !== '', null, 10, 'the wrong password');
  const message = await page.textContent('#message');
  if (message !== expected.wrongPassword) fail(`a wrong password said "${message}"`);
  if ((await player(page)).state !== 'password') fail('a wrong password was taken');
  await page.fill('#secret', expected.otherPassword);
  await page.click('#password button');
  await until(page, () => window.ssaverPlayer.state === 'ready', null, 10, 'the right password');
  await play(page, 2, 'the right password');
  await end(page);
});

test('bad input gives the native messages, and a good show plays afterwards', async (page) => {
  for (const [file, message] of Object.entries(expected.refusals)) {
    const state = await load(page, file);
    if (state.state !== 'refused') fail(`${file} was not refused: ${state.state}`);
    const shown = await page.textContent('#message');
    if (shown !== message) fail(`${file}: "${shown}", the native show says "${message}"`);
  }
  await load(page, 'demo.show');
  await play(page, 2, 'the demo after bad input');
  await end(page);
});

test('a picture that does not decode gives the native message, and a good show plays afterwards',
  async (page) => {
    for (const [file, message] of Object.entries(expected.pictureErrors)) {
      await load(page, file);
      await page.keyboard.press('Enter');
      await until(page, () => window.ssaverPlayer.state === 'failed', null, 20, file);
      const shown = await page.textContent('#message');
      if (shown !== message) fail(`${file}: "${shown}", the native show says "${message}"`);
      if (!(await page.isVisible('#zone'))) fail(`${file}: the drop zone did not come back`);
    }
    await load(page, 'demo.show');
    await play(page, 1, 'the demo after a picture that does not decode');
    await end(page);
  });

test('a key, a click or a movement ends the show; a small movement does not', async (page) => {
  await load(page, 'demo.show');
  await play(page, 1, 'demo');
  await page.mouse.move(600, 300);
  await page.mouse.move(603, 302);
  await new Promise((r) => setTimeout(r, 100));
  if ((await player(page)).state !== 'playing') fail('a movement of 3 pixels ended the show');
  await page.mouse.move(640, 360);
  await until(page, () => window.ssaverPlayer.state !== 'playing', null, 5, 'ending by a movement');
  await play(page, 1, 'demo again');
  await page.keyboard.press('x');
  await until(page, () => window.ssaverPlayer.state !== 'playing', null, 5, 'ending by a key');
  if (!(await page.isVisible('#zone'))) fail('the drop zone did not come back');
});

(async () => {
  await runCases('web.player', pageUrl, cases, { viewport: { width: 1280, height: 720 } },
    (page) => page.goto(pageUrl));
})();
