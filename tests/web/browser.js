// What the pages' tests and benchmarks share: Debian's chromium started
// headless through playwright-core (a downloaded browser is never used), and
// a poll of the page until a deadline.
'use strict';
const path = require('path');
const { chromium } = require(path.join(__dirname, '../../web/node_modules/playwright-core'));

function launch() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// Polls fn in the page until it answers true; past the deadline it throws
// "WHAT: not within N s". The pages' policy forbids evaluating strings, so
// playwright's waitForFunction cannot be used.
async function until(page, fn, arg, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`${what || fn}: not within ${seconds} s`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

module.exports = { launch, until };
