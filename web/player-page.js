// The player page: a drop zone for a show, the password form, and the show
// itself in full screen. The show's reader, its deck and its placement run
// in the worker (player-worker.js, with the WebAssembly module); this
// script keeps the timing, as the native show does: the first picture one
// second after Play, each then staying its duration, cross-faded when the
// show asks for it; any key, click or pointer movement of more than 5 pixels
// ends the show.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const zone = $('zone'), pick = $('pick'), play = $('play'), message = $('message');
  const passwordForm = $('password'), secret = $('secret'), screen = $('screen');
  const workerUrl = URL.createObjectURL(
    new Blob([$('worker-source').textContent], { type: 'text/javascript' }));
  const worker = new Worker(workerUrl);
  const pending = new Map();
  let nextId = 1;
  worker.onmessage = (event) => {
    const resolve = pending.get(event.data.id);
    pending.delete(event.data.id);
    if (resolve) resolve(event.data);
  };
  const ask = (job, transfer) => new Promise((resolve) => {
    job.id = nextId++;
    pending.set(job.id, resolve);
    worker.postMessage(job, transfer || []);
  });

  // For tests and the benchmark: what the page did and when.
  const record = window.ssaverPlayer = {
    state: 'empty', shown: [], ticks: [], fadeFrames: 0, fadeMs: 0, error: '', playAt: 0,
  };

  let show = null;  // what the worker says of the opened show
  let showName = '';
  let opening = 0;

  function say(text, isError) {
    message.textContent = text;
    message.className = isError ? 'error' : '';
    record.error = isError ? text : '';
  }

  async function open(file) {
    const mine = ++opening;
    dropEarly();
    show = null;
    play.disabled = true;
    passwordForm.hidden = true;
    record.state = 'opening';
    say(`Opening ${file.name}…`, false);
    const info = await ask({ type: 'open', file });
    if (mine !== opening) return;
    if (info.error !== undefined) {
      record.state = 'refused';
      say(info.error, true);
      return;
    }
    show = info;
    showName = file.name;
    if (info.needsPassword) {
      record.state = 'password';
      say('', false);
      passwordForm.hidden = false;
      secret.value = '';
      secret.focus();
      return;
    }
    ready(file.name);
  }

  function ready(name) {
    record.state = 'ready';
    const count = show.count === 1 ? '1 picture' : `${show.count} pictures`;
    say(`${name}: ${count}. Press Play or Enter.`, false);
    play.disabled = false;
    play.focus();
    prepareEarly();
  }

  // The size of the screen the show will fill: the whole screen once full
  // screen is granted, else the window.
  function screenSize() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenEnabled && window.screen.width > 0;
    return {
      width: Math.round((full ? window.screen.width : window.innerWidth) * ratio),
      height: Math.round((full ? window.screen.height : window.innerHeight) * ratio),
    };
  }

  // The deck and the first frame, made as soon as the show is read, before
  // Play, at the size the screen will have: Play then finds it ready.
  let early = null;
  function prepareEarly() {
    dropEarly();
    if (!show || show.count === 0) return;
    const size = screenSize();
    const me = early = { show, width: size.width, height: size.height, position: 0, next: null };
    ask({ type: 'deck', count: show.count, shuffle: show.shuffle,
      seed: Math.floor(Math.random() * 2 ** 52) });
    prepare(me);
  }
  function dropEarly() {
    const me = early;
    early = null;
    if (me && me.next) me.next.then(({ frame }) => { if (frame.frame) frame.frame.close(); });
  }

  passwordForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    const text = secret.value;
    secret.value = '';
    const answer = await ask({ type: 'password', text });
    if (!answer.ok) {
      record.state = 'password';
      say('Incorrect password for the file entry.', true);
      secret.focus();
      return;
    }
    passwordForm.hidden = true;
    ready(showName);
  });

  pick.addEventListener('change', () => { if (pick.files[0]) open(pick.files[0]); });
  for (const name of ['dragenter', 'dragover']) {
    zone.addEventListener(name, (event) => {
      event.preventDefault();
      zone.classList.add('over');
    });
  }
  zone.addEventListener('dragleave', () => zone.classList.remove('over'));
  zone.addEventListener('drop', (event) => {
    event.preventDefault();
    zone.classList.remove('over');
    const file = event.dataTransfer.files[0];
    if (file) open(file);
  });

  // ---- the show ------------------------------------------------------------
  let run = null;  // the show under way: its timers, frames and position

  async function start() {
    if (!show || run) return;
    record.state = 'playing';
    record.shown = [];
    record.ticks = [];
    record.fadeFrames = 0;
    record.fadeMs = 0;
    record.playAt = performance.now();
    const me = run = { position: 0, frame: null, previous: null, next: null, timer: 0,
      fadeStart: 0, fading: false, lastX: null, lastY: null, wakeLock: null };
    zone.hidden = true;
    screen.hidden = false;
    try {
      await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
    } catch (e) { /* the show runs in the window */ }
    try {
      if (navigator.wakeLock) me.wakeLock = await navigator.wakeLock.request('screen');
    } catch (e) { /* the screen may sleep */ }
    if (run !== me) return;
    const ratio = window.devicePixelRatio || 1;
    me.width = Math.round(screen.clientWidth * ratio);
    me.height = Math.round(screen.clientHeight * ratio);
    screen.width = me.width;
    screen.height = me.height;
    me.ctx = screen.getContext('2d', { alpha: false });
    me.ctx.fillStyle = '#000';
    me.ctx.fillRect(0, 0, me.width, me.height);
    if (show.count === 0) return;
    // The first frame made before Play serves when the screen has its size.
    if (early && early.show === show && early.width === me.width && early.height === me.height) {
      me.next = early.next;
      early = null;
    } else {
      dropEarly();
      await ask({ type: 'deck', count: show.count, shuffle: show.shuffle,
        seed: Math.floor(Math.random() * 2 ** 52) });
      if (run !== me) return;
      prepare(me);
    }
    // The first picture one second after the start.
    me.due = record.playAt + 1000;
    me.timer = setTimeout(() => tick(me), Math.max(me.due - performance.now(), 0));
  }

  function prepare(me) {
    me.preparedAt = performance.now();
    const { placement } = show;
    me.next = (async () => {
      const { index } = await ask({ type: 'entry', position: me.position });
      const frame = await ask({ type: 'compose', index, width: me.width, height: me.height,
        placement });
      return { index, frame };
    })();
  }

  async function tick(me) {
    const { index, frame } = await me.next;
    if (run !== me) {
      if (frame.frame) frame.frame.close();
      return;
    }
    if (frame.error !== undefined) {
      stop(frame.error);
      return;
    }
    const now = performance.now();
    record.ticks.push({ due: me.due, shown: now, readMs: frame.readMs, decodeMs: frame.decodeMs,
      composeMs: frame.composeMs, preparedAt: me.preparedAt });
    record.shown.push(index);
    if (me.previous) me.previous.close();
    me.previous = me.frame;
    me.frame = frame.frame;
    if (show.fadeMs > 0 && me.previous) {
      me.fading = true;
      me.fadeStart = now;
      requestAnimationFrame(() => paintFade(me));
    } else {
      me.ctx.drawImage(me.frame, 0, 0);
    }
    // The next position; past the round's end, the next round.
    me.position += 1;
    if (me.position >= show.count) {
      me.position = 0;
      await ask({ type: 'nextRound' });
    }
    // The next picture is prepared at once, in the worker, while this one
    // fades in: it has the whole duration to be ready.
    prepare(me);
    me.due = Math.max(me.due + show.durationMs, now);
    me.timer = setTimeout(() => tick(me), Math.max(me.due - performance.now(), 0));
  }

  function paintFade(me) {
    if (run !== me) return;
    const elapsed = performance.now() - me.fadeStart;
    const weight = Math.min(elapsed / show.fadeMs, 1);
    me.ctx.globalAlpha = 1;
    me.ctx.drawImage(me.previous, 0, 0);
    me.ctx.globalAlpha = weight;
    me.ctx.drawImage(me.frame, 0, 0);
    me.ctx.globalAlpha = 1;
    record.fadeFrames += 1;
    if (weight < 1) {
      requestAnimationFrame(() => paintFade(me));
      return;
    }
    record.fadeMs += elapsed;
    me.fading = false;
  }

  function stop(error) {
    const me = run;
    if (!me) return;
    run = null;
    clearTimeout(me.timer);
    for (const frame of [me.frame, me.previous]) if (frame) frame.close();
    if (me.wakeLock) me.wakeLock.release().catch(() => {});
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    screen.hidden = true;
    zone.hidden = false;
    record.state = error ? 'failed' : 'ready';
    if (error) say(error, true);
    else say('The show ended. Press Play or Enter to play it again.', false);
    play.focus();
    // A frame on its way is dropped; the next Play's first one is made now.
    if (me.next) me.next.then(({ frame }) => { if (frame.frame) frame.frame.close(); });
    prepareEarly();
  }

  play.addEventListener('click', start);
  document.addEventListener('keydown', (event) => {
    if (run) {
      event.preventDefault();
      stop();
    } else if (event.key === 'Enter' && !play.disabled && document.activeElement !== secret) {
      event.preventDefault();
      start();
    }
  });
  screen.addEventListener('mousedown', () => stop());
  screen.addEventListener('mousemove', (event) => {
    const me = run;
    if (!me) return;
    // More than 5 pixels between two movement events ends the show.
    if (me.lastX !== null && (Math.abs(event.screenX - me.lastX) > 5 ||
                              Math.abs(event.screenY - me.lastY) > 5)) {
      stop();
      return;
    }
    me.lastX = event.screenX;
    me.lastY = event.screenY;
  });
  document.addEventListener('fullscreenchange', () => {
    if (run && !document.fullscreenElement && run.width) stop();
  });
})();
