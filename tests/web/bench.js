// The player page's timing in Debian's headless chromium at 1280x720 (for
// scripts/bench-web): plays SHOW for one round and prints, as JSON, when the
// first picture came after Play, how late each later one came against its
// due time, and the fade's frames per second.
// Usage: node bench.js PAGE SHOW
'use strict';
const path = require('path');
const { launch, until } = require('./browser');

(async () => {
  const [pagePath, show] = process.argv.slice(2);
  const browser = await launch();
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 720 } });
    await page.goto('file://' + path.resolve(pagePath));
    await page.setInputFiles('#pick', show);
    await until(page, () => window.ssaverPlayer.state === 'ready', null, 60);
    const count = await page.evaluate(() => Number(
      document.getElementById('message').textContent.match(/(\d+) picture/)[1]));
    await page.keyboard.press('Enter');
    await until(page, (n) => window.ssaverPlayer.shown.length >= n ||
      window.ssaverPlayer.state !== 'playing', count, 120);
    const r = await page.evaluate(() => window.ssaverPlayer);
    if (r.state !== 'playing') throw new Error(`the show stopped: ${r.error}`);
    const late = r.ticks.slice(1).map((t) => t.shown - t.due);
    console.log(JSON.stringify({
      first: (r.ticks[0].shown - r.playAt) / 1000,
      lateMax: Math.max(...late),
      lateMean: late.reduce((a, b) => a + b, 0) / late.length,
      fadeFps: r.fadeMs > 0 ? r.fadeFrames / (r.fadeMs / 1000) : 0,
      pictures: r.ticks.length,
      readMs: r.ticks.map((t) => Math.round(t.readMs)),
      decodeMs: r.ticks.map((t) => Math.round(t.decodeMs)),
      composeMs: r.ticks.map((t) => Math.round(t.composeMs)),
    }));
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(`bench.js: ${e.message}`); process.exit(1); });
