// The maker page's speed in Debian's headless chromium (for
// scripts/bench-maker): picks PHOTOS..., makes a Linux show fitted to
// 1920x1080 and prints, as JSON, the seconds to list the pictures (their
// facts; thumbnails follow in the background), the seconds from Make to the download, and the most memory the
// tab's processes held meanwhile (resident set of the renderer, where the
// page and its workers run, sampled every 100 ms).
// Usage: node maker-bench.js PAGE OUT PHOTO...
'use strict';
const fs = require('fs');
const path = require('path');
const { launch, until } = require('./browser');

// Kilobytes resident in the renderers descending from process root.
function rendererKb(root) {
  let total = 0;
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(Number(pid), ppid);
    } catch (e) { /* ended meanwhile */ }
  }
  const descends = (pid) => {
    for (let p = pid, i = 0; p > 1 && i < 10; p = children.get(p), ++i) if (p === root) return true;
    return false;
  };
  for (const pid of children.keys()) {
    if (!descends(pid)) continue;
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      const rss = /VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) total += Number(rss[1]);
    } catch (e) { /* ended meanwhile */ }
  }
  return total;
}

(async () => {
  const [pagePath, out, ...photos] = process.argv.slice(2);
  const browser = await launch();
  // The browser is a child of this process, its renderers its descendants.
  const root = process.pid;
  let peakKb = 0;
  const sampler = setInterval(() => { peakKb = Math.max(peakKb, rendererKb(root)); }, 100);
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 },
      acceptDownloads: true });
    const page = await context.newPage();
    await page.goto('file://' + path.resolve(pagePath));
    await until(page, () => window.ssaverMaker.state === 'ready', null, 60);
    const listing = Date.now();
    await page.setInputFiles('#pick-files', photos);
    await until(page, (n) => window.ssaverMaker.state === 'ready' && window.ssaverMaker.pictures >= n,
      photos.length, 600);
    const listed = Date.now();
    await page.selectOption('#fit', '1920x1080');
    await page.selectOption('#platform', 'linux');
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 600000 }),
      page.click('#make')]);
    const made = Date.now();
    await download.saveAs(out);
    const state = await page.evaluate(() => window.ssaverMaker);
    if (state.made.pictures !== photos.length) throw new Error(`made ${JSON.stringify(state.made)}`);
    console.log(JSON.stringify({ listS: (listed - listing) / 1000, makeS: (made - listed) / 1000,
      peakMb: peakKb / 1024 }));
  } finally {
    clearInterval(sampler);
    await browser.close();
  }
})();
